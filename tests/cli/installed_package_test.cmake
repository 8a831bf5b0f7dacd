# Installs the build into a fresh prefix inside the build tree, checks that
# the library, its header, the package files, awconvert and its manual page
# are there, and builds and runs a small C program against the installed
# package twice: with the flags of pkg-config, and as a CMake project that
# uses find_package(awreader).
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
foreach(file include/awreader.h bin/awconvert share/man/man1/awconvert.1)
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
