# Installs the build into a fresh prefix inside the build tree, checks that
# the library, its header, the package files, awconvert and its manual page
# are there, and builds and runs a small C program against the installed
# package twice: with the flags of pkg-config, and as a CMake project that
# uses find_package(awreader); and the README's library example, as it
# stands, against it.  A staged install to /usr (DESTDIR) shows what a
# distribution's package gets: an absolute pkg-config prefix, no RUNPATH.
#
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DC_COMPILER=...
#         [-DEXTRA_FLAGS=...] -P installed_package_test.cmake
foreach(var BUILD_DIR SOURCE_DIR WORK_DIR C_COMPILER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

file(GLOB_RECURSE pc_files ${prefix}/*/awreader.pc)
file(GLOB_RECURSE config_files ${prefix}/*/awreaderConfig.cmake)
file(GLOB_RECURSE libraries ${prefix}/*/libawreader.so)
if(NOT pc_files OR NOT config_files OR NOT libraries)
  message(FATAL_ERROR "the package is incomplete: pc '${pc_files}' config '${config_files}' library '${libraries}'")
endif()
foreach(file include/awreader.h bin/awconvert share/man/man1/awconvert.1 share/man/man3/awreader.3
             share/doc/awreader/LICENSE)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()

# The installed converter finds the installed library.
run("the installed awconvert" ${prefix}/bin/awconvert --version)
if(NOT last_output MATCHES "^awconvert ")
  message(FATAL_ERROR "awconvert --version said: ${last_output}")
endif()

# With pkg-config.
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run("pkg-config" pkg-config --cflags --libs awreader)
separate_arguments(pkg_flags UNIX_COMMAND "${last_output}")
run("pkg-config libdir" pkg-config --variable=libdir awreader)
string(STRIP "${last_output}" libdir)
run("compiling with pkg-config's flags"
    ${C_COMPILER} -std=c99 -Wall -Wextra -Werror ${extra} ${SOURCE_DIR}/consumer.c ${pkg_flags}
    -Wl,-rpath,${libdir} -o ${WORK_DIR}/consumer-pkgconfig)
run("the program built with pkg-config" ${WORK_DIR}/consumer-pkgconfig)
if(NOT last_output MATCHES "^ok: ")
  message(FATAL_ERROR "the program built with pkg-config said: ${last_output}")
endif()

# The version the header states is the package's.
run("pkg-config --modversion" pkg-config --modversion awreader)
string(STRIP "${last_output}" modversion)
run("the program built with pkg-config, again" ${WORK_DIR}/consumer-pkgconfig)
if(NOT last_output MATCHES "version ${modversion}\n")
  message(FATAL_ERROR "the header's version (${last_output}) is not the package's (${modversion})")
endif()

# Relocatable under a prefix of its own: the .pc file finds the prefix from
# where it lies, and awconvert the library beside itself.
file(READ ${pc_file} pc_text)
if(NOT pc_text MATCHES "prefix=\\$\\{pcfiledir\\}")
  message(FATAL_ERROR "the pkg-config file under ${prefix} is not relocatable:\n${pc_text}")
endif()
function(dynamic_section binary out)
  run("readelf" readelf -d ${binary})
  set(${out} "${last_output}" PARENT_SCOPE)
endfunction()
dynamic_section(${prefix}/bin/awconvert dynamic)
if(NOT dynamic MATCHES "RUNPATH|RPATH")
  message(FATAL_ERROR "awconvert under ${prefix} cannot find its library:\n${dynamic}")
endif()

# The README's example compiles as it stands and reads a document.
get_filename_component(root ${SOURCE_DIR}/../../.. ABSOLUTE)
file(READ ${root}/README.md readme)
string(FIND "${readme}" "## Using the library" section)
string(SUBSTRING "${readme}" ${section} -1 readme)
string(FIND "${readme}" "```c\n" begin)
string(FIND "${readme}" "\n```\n" end)
if(section LESS 0 OR begin LESS 0 OR end LESS begin)
  message(FATAL_ERROR "README.md has no C example under \"Using the library\"")
endif()
math(EXPR begin "${begin} + 5")
math(EXPR length "${end} + 1 - ${begin}")
string(SUBSTRING "${readme}" ${begin} ${length} example)
file(WRITE ${WORK_DIR}/readme_example.c "${example}")
run("compiling the README's example"
    ${C_COMPILER} -std=c99 -Wall -Wextra -Werror ${extra} ${WORK_DIR}/readme_example.c ${pkg_flags}
    -Wl,-rpath,${libdir} -o ${WORK_DIR}/readme-example)
run("the README's example" ${WORK_DIR}/readme-example ${root}/tests/cli/fixtures/letter.aw)
if(NOT last_output MATCHES "^10 38\n")
  message(FATAL_ERROR "the README's example said: ${last_output}")
endif()

# A staged install to a system prefix.
set(stage ${WORK_DIR}/stage)
run("cmake --install to /usr under DESTDIR"
    ${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr)
file(GLOB_RECURSE staged_pc ${stage}/usr/*/awreader.pc)
if(NOT staged_pc)
  message(FATAL_ERROR "no pkg-config file under ${stage}/usr")
endif()
file(READ ${staged_pc} pc_text)
if(NOT pc_text MATCHES "(^|\n)prefix=/usr\n")
  message(FATAL_ERROR "the pkg-config file for /usr does not name it:\n${pc_text}")
endif()
dynamic_section(${stage}/usr/bin/awconvert dynamic)
if(dynamic MATCHES "RUNPATH|RPATH")
  message(FATAL_ERROR "awconvert installed to /usr keeps a RUNPATH:\n${dynamic}")
endif()

# With find_package.
string(REPLACE ";" " " extra_string "${extra}")
run("configuring the CMake project" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/project
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER}
    "-DCMAKE_C_FLAGS=${extra_string}" "-DCMAKE_EXE_LINKER_FLAGS=${extra_string}")
run("building the CMake project" ${CMAKE_COMMAND} --build ${WORK_DIR}/project)
run("the program built with find_package" ${WORK_DIR}/project/consumer)
if(NOT last_output MATCHES "^ok: ")
  message(FATAL_ERROR "the program built with find_package said: ${last_output}")
endif()
message(STATUS "installed package: ok")
