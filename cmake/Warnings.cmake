function(vantorel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VANTOREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The core must not see the desktop toolkit: this check fails the build when a core file
# includes GTK, WebKit or libsoup headers, or anything of the GTK desktop layer.
function(vantorel_forbid_desktop_includes target)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp")
  add_custom_target(${target}_include_check
    COMMAND "${CMAKE_COMMAND}" -DROOT=${CMAKE_SOURCE_DIR}
            -P "${CMAKE_SOURCE_DIR}/cmake/CheckCoreIncludes.cmake"
    COMMENT "Checking that the core includes no desktop toolkit"
    VERBATIM)
  add_dependencies(${target} ${target}_include_check)
endfunction()
