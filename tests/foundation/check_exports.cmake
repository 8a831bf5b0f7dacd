# cmake -DLIBRARY=... -DNM=... -P check_exports.cmake
# The dynamic symbols the library defines must be exactly the nine
# operations of awreader.h.
set(expected
  awAllocateContext awCharSet awCloseStream awFillBuffer awFreeContext
  awGetReaderInterface awHotspotHit awInitDoc awOpenStream)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(found)
foreach(line IN LISTS lines)
  # "address type name", the name possibly with a version suffix
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ @]+)")
    list(APPEND found ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported: ${found}\nexpected: ${expected}")
endif()
message(STATUS "exports: ${found}")
