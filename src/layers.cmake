# The reader module, one layer per folder in the order the data takes:
#   core     the context, host calls, record writer, name index
#   scanner  the input window, tag and keyword matching, attribute values
#   header   the header pass: colours, Globals, styles, the flow start's
#            look-ahead (sections, header/footer blocks, the object list)
#   body     the body loop and what it meets: paragraphs, text runs, tables,
#            fields and links, pictures, footnotes, header/footer records
#   streams  what the host opens beside the document: graphics sub-streams,
#            hotspots, secondary streams
#   api      the entry points: open, fill, the context's lifecycle
# Each layer is an object library whose sources see their own folder and the
# layers below, never one above: a layer's include root holds only its own
# folder (a link to it under the build tree), and it gets the roots below by
# linking the layer under it.  An include that points up names a folder no
# include root of that layer holds, so it does not compile.
#
# aw_add_reader_layers(PREFIX <name> [OPTIONS <compile option>...]) makes the
# targets <name>_core ... <name>_api and sets <name>_OBJECTS (every object,
# lowest layer first) and <name>_INCLUDE_DIRS (every layer's root) in the
# caller's scope.  The fuzz targets build the module a second time with
# their own instrumentation through it.

set(AW_LAYERS core scanner header body streams api)
set(AW_LAYER_core file_access.cpp host_calls.cpp host_window.cpp output.cpp)
set(AW_LAYER_scanner attributes.cpp keywords.cpp tags.cpp value_reader.cpp window.cpp)
set(AW_LAYER_header colours.cpp flow_start.cpp globals.cpp header_pass.cpp headers_footers.cpp objects.cpp
  sections.cpp styles.cpp)
set(AW_LAYER_body body_loop.cpp fields.cpp footnotes.cpp header_footer_announcement.cpp paragraph.cpp pictures.cpp
  tables.cpp text_runs.cpp)
set(AW_LAYER_streams graphics_substream.cpp hotspot.cpp secondary_stream.cpp)
set(AW_LAYER_api document_open.cpp entry_points.cpp fill_buffer.cpp lifecycle.cpp)

set(AW_LAYER_ROOTS "")
foreach(layer IN LISTS AW_LAYERS)
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  # Made anew at every configure, so that a build tree never points into
  # another checkout.
  file(MAKE_DIRECTORY ${root})
  file(REMOVE ${root}/${layer})
  file(CREATE_LINK ${CMAKE_CURRENT_LIST_DIR}/${layer} ${root}/${layer} SYMBOLIC)
  list(APPEND AW_LAYER_ROOTS ${root})
endforeach()

function(aw_add_reader_layers)
  cmake_parse_arguments(arg "" "PREFIX" "OPTIONS" ${ARGN})
  set(below "")
  set(objects "")
  foreach(layer IN LISTS AW_LAYERS)
    set(target ${arg_PREFIX}_${layer})
    list(TRANSFORM AW_LAYER_${layer} PREPEND ${PROJECT_SOURCE_DIR}/src/${layer}/ OUTPUT_VARIABLE sources)
    add_library(${target} OBJECT ${sources})
    # The module uses the C++ standard library only, no exceptions and no
    # RTTI; everything but the nine entry points is hidden.
    set_target_properties(${target} PROPERTIES
      POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti ${arg_OPTIONS})
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/layers/${layer}>)
    if(below)
      target_link_libraries(${target} PUBLIC ${below})
    else()
      target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
    endif()
    target_link_libraries(${target} PRIVATE aw_warnings)
    list(APPEND objects $<TARGET_OBJECTS:${target}>)
    set(below ${target})
  endforeach()
  set(${arg_PREFIX}_OBJECTS ${objects} PARENT_SCOPE)
  set(${arg_PREFIX}_INCLUDE_DIRS ${AW_LAYER_ROOTS} PARENT_SCOPE)
endfunction()

aw_add_reader_layers(PREFIX awreader)

add_library(awreader SHARED ${awreader_OBJECTS})
set_target_properties(awreader PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  PUBLIC_HEADER ${PROJECT_SOURCE_DIR}/include/awreader.h)
target_include_directories(awreader PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_link_options(awreader PRIVATE
  -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/awreader.map -Wl,--no-undefined)
set_property(TARGET awreader APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/awreader.map)

# The same objects as a static library, for tests that reach inside: they
# see every layer.
add_library(awreader_internal STATIC ${awreader_OBJECTS})
target_include_directories(awreader_internal PUBLIC ${PROJECT_SOURCE_DIR}/include ${awreader_INCLUDE_DIRS})
