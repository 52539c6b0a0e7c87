# What `cmake --install` puts where (GNUInstallDirs, so a prefix of /usr gives Debian's layout),
# and the Debian package CPack makes of it (`cpack` in a build of the `package` preset).

if(NOT VANTOREL_INSTALL_LAYOUT)
  # The program of such a build loads its web-process module from the build tree.
  install(CODE [[message(FATAL_ERROR
    "This build cannot be installed: configure it with the `package` preset "
    "(VANTOREL_INSTALL_LAYOUT=ON)")]])
  return()
endif()

set(id "${VANTOREL_APP_ID}")

install(TARGETS vantorel RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS vantorel_web_process LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}/vantorel/web-process")

install(FILES "${CMAKE_SOURCE_DIR}/data/${id}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_SOURCE_DIR}/data/${id}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# D-Bus activation: the desktop entry is DBusActivatable, so launchers start the program through
# the session bus, under the name the program registers anyway.
configure_file("${CMAKE_SOURCE_DIR}/data/${id}.service.in" "${CMAKE_BINARY_DIR}/data/${id}.service" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/data/${id}.service"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/dbus-1/services")
foreach(icon IN ITEMS "32x32.png:32x32" "128x128.png:128x128" "128x128@2x.png:256x256")
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES "${CMAKE_SOURCE_DIR}/icons/${file}"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps" RENAME "${id}.png")
endforeach()

# What Debian asks of every package: the copyright file, the changelog (compressed) and a manual
# page for the program.
find_program(GZIP gzip REQUIRED)
foreach(source IN ITEMS "data/changelog:changelog.gz" "data/vantorel.1:vantorel.1.gz")
  string(REPLACE ":" ";" source "${source}")
  list(GET source 0 from)
  list(GET source 1 to)
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/data/${to}"
    COMMAND "${GZIP}" -9n -c "${CMAKE_SOURCE_DIR}/${from}" > "${CMAKE_BINARY_DIR}/data/${to}"
    DEPENDS "${CMAKE_SOURCE_DIR}/${from}" VERBATIM)
  list(APPEND compressed "${CMAKE_BINARY_DIR}/data/${to}")
endforeach()
add_custom_target(vantorel_compressed_docs ALL DEPENDS ${compressed})
install(FILES "${CMAKE_SOURCE_DIR}/data/copyright" "${CMAKE_BINARY_DIR}/data/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${CMAKE_BINARY_DIR}/data/vantorel.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vantorel")
set(CPACK_PACKAGE_VENDOR "Vantorel")
set(CPACK_PACKAGE_CONTACT "Vantorel <desktop@vantorel.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop application of the Vantorel control panel")
set(CPACK_PACKAGE_DESCRIPTION "Vantorel opens the hosted Vantorel control panel in a window of its own,
with the desktop's application menu and a login that survives restarts.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://panel.vantorel.com/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vantorel_1.0.0_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The run-time dependencies come from the binaries (dpkg-shlibdeps), not from a hand-kept list.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the panel on a company network needs beside the libraries (docs/company-network.md): the
# desktop's PAC runner and libproxy's JavaScript for automatic proxy settings, and a keyring for
# a remembered proxy login; and a dictionary for spell checking (docs/your-panel.md), English or
# another. Without them the panel still runs; those features do not.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "glib-networking-services, libproxy1-plugin-webkit, gnome-keyring | org.freedesktop.secrets, hunspell-en-us | hunspell-dictionary")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Directories in the package are 0755, as Debian wants, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
