# Fails configuration unless the text is an absolute URL (a scheme, ":" and more, no spaces).
function(vantorel_check_absolute_url url what)
  if(NOT url MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:[^ \t\r\n\"\\\\]+$")
    message(FATAL_ERROR "${what} must be an absolute URL, such as https://panel.example.com/login; got \"${url}\"")
  endif()
endfunction()

# vantorel_add_product(NAME PANEL_URL url FRONTEND_DIR dir)
#
# Builds one executable of the shell with its own compiled-in panel URL and asset store. The
# product is one such build; the end-to-end tests build others that point at a local server.
# Also makes NAME_data, the library of that build's compiled-in data, for tests to link.
function(vantorel_add_product name)
  cmake_parse_arguments(ARG "" "PANEL_URL;FRONTEND_DIR" "" ${ARGN})
  vantorel_check_absolute_url("${ARG_PANEL_URL}" "The panel URL of ${name}")
  if(NOT IS_DIRECTORY "${ARG_FRONTEND_DIR}")
    message(FATAL_ERROR "The front-end directory of ${name} does not exist: ${ARG_FRONTEND_DIR}")
  endif()

  set(gen "${CMAKE_CURRENT_BINARY_DIR}/${name}_generated")
  set(VANTOREL_GENERATED_PANEL_URL "${ARG_PANEL_URL}")
  configure_file("${CMAKE_SOURCE_DIR}/app/build_config.cpp.in" "${gen}/build_config.cpp" @ONLY)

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

  add_executable(${name} "${CMAKE_SOURCE_DIR}/app/main.cpp")
  target_link_libraries(${name} PRIVATE vantorel_desktop_gtk ${name}_data)
  vantorel_warnings(${name})
endfunction()
