# The core is a stack of layers, one folder and one static library each:
#
#   base  <-  config  <-  desktop (the seam)  <-  content  <-  bridge  <-  shell  <-  commands
#     <-  app
#
# and the toolkit layers (desktop_gtk, and desktop_mac on Apple) on top of app. A layer sees its own headers and those of the layers
# it uses, and nothing else: its include path is a directory holding one link, named like the
# folder, to its own folder. Using a layer adds that layer's directory (and, through PUBLIC,
# those of the layers below it), so an include of a layer above fails to compile.

# vantorel_layer(NAME folder [INTERFACE] SOURCES ... USES lower-layer-folders ... LIBRARIES ...)
function(vantorel_layer folder)
  cmake_parse_arguments(ARG "INTERFACE" "" "SOURCES;USES;LIBRARIES" ${ARGN})
  set(target vantorel_${folder})
  set(view "${CMAKE_BINARY_DIR}/layers/${folder}")
  file(MAKE_DIRECTORY "${view}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${view}/${folder}" SYMBOLIC)
  list(TRANSFORM ARG_USES PREPEND vantorel_ OUTPUT_VARIABLE uses)
  if(ARG_INTERFACE)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${view}")
    target_link_libraries(${target} INTERFACE ${uses} ${ARG_LIBRARIES})
  else()
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${view}")
    target_link_libraries(${target} PUBLIC ${uses} ${ARG_LIBRARIES})
    vantorel_warnings(${target})
  endif()
endfunction()
