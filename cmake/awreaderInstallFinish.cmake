# Run at install time (install(CODE) sets the AW_* variables): writes the
# pkg-config file for the prefix being installed to, and takes awconvert's
# RUNPATH away under a system prefix.
#
# Under a system prefix (/usr, /usr/local) the pkg-config file names the
# prefix itself, as distributions expect, and binaries carry no RUNPATH:
# the dynamic linker finds the library there.  Anywhere else the package
# stays relocatable (the prefix found from where the .pc file lies, and
# awconvert finding the library beside itself).
if(CMAKE_INSTALL_PREFIX MATCHES "^/(usr(/local)?/?)?$")
  string(REGEX REPLACE "(.)/$" "\\1" prefix "${CMAKE_INSTALL_PREFIX}")
  set(AW_SYSTEM_PREFIX ON)
else()
  set(prefix "\${pcfiledir}/${AW_PC_TO_PREFIX}")
  set(AW_SYSTEM_PREFIX OFF)
endif()
configure_file("${AW_PC_TEMPLATE}" "${AW_PC_OUTPUT}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${AW_LIBDIR}/pkgconfig" TYPE FILE FILES "${AW_PC_OUTPUT}")

if(AW_SYSTEM_PREFIX)
  foreach(binary ${AW_INSTALLED_BINARIES})
    set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${binary}")
    if(EXISTS "${path}")
      file(RPATH_REMOVE FILE "${path}")
    endif()
  endforeach()
endif()
