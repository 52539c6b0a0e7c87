# Fails when a file of the core includes or imports a header of a desktop toolkit (GTK, GDK,
# WebKit, libsoup, AppKit, Foundation) or of a toolkit layer. The layer links already keep the
# toolkit layers off the core's include path; this also catches the toolkits' own headers and
# Objective-C imports, which a system include path could otherwise let through.
set(core_dirs base config desktop content bridge shell commands app)
set(offenders "")
foreach(dir IN LISTS core_dirs)
  file(GLOB_RECURSE files "${ROOT}/${dir}/*.cpp" "${ROOT}/${dir}/*.hpp" "${ROOT}/${dir}/*.h")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*(import|include[ \t]*[<\"](gtk/|gdk/|webkit2/|webkit/|jsc/|libsoup/|AppKit/|Cocoa/|Foundation/|WebKit/|desktop_gtk/|desktop_mac/))")
    if(lines)
      list(APPEND offenders "${file}: ${lines}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "Core files include desktop toolkit headers:\n  ${text}")
endif()
