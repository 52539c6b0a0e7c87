# vantorel_add_product(NAME PANEL_URL url FRONTEND_DIR dir [PRODUCT_NAME text]
#                      [WINDOW_SIZE <width>x<height>] [BACKGROUND #rrggbb] [INSPECTOR ON|OFF]
#                      [SPELLING ON|OFF] [ZOOM_KEYS ON|OFF])
#
# Builds one executable of the shell with its own compiled-in panel URL, look and asset store.
# The product is one such build; the end-to-end tests build others that point at a local server.
# The look's parts left out keep the product's values (tools/write_build_config.cpp).
# Also makes NAME_data, the library of that build's compiled-in data, for tests to link.
function(vantorel_add_product name)
  cmake_parse_arguments(ARG ""
    "PANEL_URL;FRONTEND_DIR;PRODUCT_NAME;WINDOW_SIZE;BACKGROUND;INSPECTOR;SPELLING;ZOOM_KEYS" ""
    ${ARGN})
  set(look "")
  if(ARG_PRODUCT_NAME)
    list(APPEND look "name=${ARG_PRODUCT_NAME}")
  endif()
  if(ARG_WINDOW_SIZE)
    list(APPEND look "window=${ARG_WINDOW_SIZE}")
  endif()
  if(ARG_BACKGROUND)
    list(APPEND look "background=${ARG_BACKGROUND}")
  endif()
  if(ARG_INSPECTOR)
    list(APPEND look "inspector=on")
  endif()
  # Spelling is on unless switched off; the zoom keys are off unless switched on.
  if(DEFINED ARG_SPELLING AND NOT ARG_SPELLING)
    list(APPEND look "spelling=off")
  endif()
  if(ARG_ZOOM_KEYS)
    list(APPEND look "zoom-keys=on")
  endif()
  if(NOT IS_DIRECTORY "${ARG_FRONTEND_DIR}")
    message(FATAL_ERROR "The front-end directory of ${name} does not exist: ${ARG_FRONTEND_DIR}")
  endif()

  set(gen "${CMAKE_CURRENT_BINARY_DIR}/${name}_generated")
  # The URL travels in a file, so no quoting rule of CMake or of a shell can change it. The
  # generator refuses a URL that the program would refuse at start-up, which stops the build.
  # Copied only when it differs, so configuring again rebuilds nothing.
  file(WRITE "${gen}/panel_url.txt.in" "${ARG_PANEL_URL}")
  configure_file("${gen}/panel_url.txt.in" "${gen}/panel_url.txt" COPYONLY)
  add_custom_command(
    OUTPUT "${gen}/build_config.cpp"
    COMMAND vantorel_write_build_config "${gen}/panel_url.txt" "${gen}/build_config.cpp" ${look}
    DEPENDS vantorel_write_build_config "${gen}/panel_url.txt"
    COMMENT "Checking and compiling in the panel URL of ${name}"
    VERBATIM)

  file(GLOB_RECURSE frontend_files CONFIGURE_DEPENDS "${ARG_FRONTEND_DIR}/*")
  add_custom_command(
    OUTPUT "${gen}/compiled_assets.cpp"
    COMMAND vantorel_pack_assets "${ARG_FRONTEND_DIR}" "${gen}/compiled_assets.cpp"
    DEPENDS vantorel_pack_assets ${frontend_files}
    COMMENT "Packing the built-in pages of ${name}"
    VERBATIM)

  # An object library: its objects go straight into every executable that links it. As a static
  # library it would come before the core on the link line, and the core's references to it
  # (compiled_panel_url(), compiled_assets()) would be left unresolved.
  add_library(${name}_data OBJECT "${gen}/build_config.cpp" "${gen}/compiled_assets.cpp")
  target_link_libraries(${name}_data PUBLIC vantorel_core)

  if(APPLE)
    vantorel_add_mac_bundle(${name})
    return()
  endif()
  add_executable(${name} "${CMAKE_SOURCE_DIR}/desktop_gtk/main.cpp")
  target_link_libraries(${name} PRIVATE vantorel_desktop_gtk ${name}_data)
  vantorel_warnings(${name})
endfunction()
