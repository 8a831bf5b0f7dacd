# `make run` builds only what it runs: the library and awconvert, never the
# test suite.  The Makefile runs here with stand-ins for cmake and the
# package query on PATH, which record what they are asked to do (the
# cmake stand-in leaves an awconvert stand-in where a build puts it, for
# the example script to run); no real build takes place.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -P make_run_test.cmake
foreach(var SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
find_program(MAKE_PROGRAM NAMES make gmake REQUIRED)

file(REMOVE_RECURSE ${WORK_DIR})
set(stubs ${WORK_DIR}/stubs)
set(log ${WORK_DIR}/calls.log)
file(MAKE_DIRECTORY ${stubs})
file(WRITE ${stubs}/cmake [[#!/bin/sh
echo "cmake $*" >> "$AW_CALL_LOG"
if [ "$1" = "--build" ]; then
  mkdir -p "$2/cli"
  printf '#!/bin/sh\necho "awconvert $*" >> "$AW_CALL_LOG"\n' > "$2/cli/awconvert"
  chmod +x "$2/cli/awconvert"
fi
]])
file(WRITE ${stubs}/dpkg-query "#!/bin/sh\nprintf 'install ok installed'\n")
file(CHMOD ${stubs}/cmake ${stubs}/dpkg-query PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "PATH=${stubs}:$ENV{PATH}" "AW_CALL_LOG=${log}"
          ${MAKE_PROGRAM} -C ${SOURCE_DIR} run BUILD=${WORK_DIR}/build JOBS=4
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make run failed (${status}):\n${out}\n${err}")
endif()
file(STRINGS ${log} calls)
set(builds 0)
set(conversions 0)
foreach(call IN LISTS calls)
  if(call MATCHES "^cmake --build")
    math(EXPR builds "${builds} + 1")
    string(REGEX MATCHALL "--target [^ ]+" targets "${call}")
    if(NOT targets STREQUAL "--target awconvert")
      message(FATAL_ERROR "make run builds more than awconvert: ${call}")
    endif()
  elseif(call MATCHES "^awconvert ")
    math(EXPR conversions "${conversions} + 1")
  endif()
endforeach()
if(builds EQUAL 0 OR conversions EQUAL 0)
  message(FATAL_ERROR "make run did not build and run awconvert:\n${calls}")
endif()
message(STATUS "make run: ${builds} build of awconvert, ${conversions} conversions")
