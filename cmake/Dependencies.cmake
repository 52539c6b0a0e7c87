# Every library comes from Debian's packages (tools/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)

pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0 gio-unix-2.0)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlidec)
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
if(APPLE)
  # The macOS layer uses the system's AppKit and WebKit (desktop_mac/CMakeLists.txt).
  enable_language(OBJCXX)
else()
  pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 libsoup-3.0)
  pkg_check_modules(WEBKIT_WEB_PROCESS REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1)
  # EGL's device list, which says whether the machine has a GPU (desktop_gtk/gl_probe.cpp).
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
  # The certificates on the PKCS#11 tokens p11-kit registers, and what they say, for the chooser
  # of a client certificate (desktop_gtk/token_certificates.cpp).
  pkg_check_modules(GNUTLS REQUIRED IMPORTED_TARGET gnutls)
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
