#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Vantorel needs on a
# fresh Debian 12 machine. Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  # Toolchain and build.
  build-essential cmake ninja-build pkg-config git clang-format clang-tidy
  # The lint step (tools/lint.sh): shell scripts and Python.
  shellcheck pyflakes3 pycodestyle
  # Fuzz targets: clang, its libFuzzer and sanitizer runtimes, and the symbolizer for their
  # reports.
  clang libclang-rt-14-dev llvm
  # Libraries of the shell.
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libbrotli-dev nlohmann-json3-dev
  # WebKit aborts at start without Mesa's software GL driver, which
  # --no-install-recommends would otherwise leave out.
  libgl1-mesa-dri
  # Icons of the desktop theme and a font, so buttons, dialogs and pages have their images
  # and text.
  adwaita-icon-theme fonts-dejavu-core
  # Unit tests and benchmarks.
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  # End-to-end tests: a display, a session bus, window inspection, a test panel server.
  # (xwd for screenshots, gdbus to read what the app publishes on the session bus).
  xvfb xauth dbus dbus-x11 x11-utils x11-apps xdotool libglib2.0-bin python3 python3-pytest
  # A real window manager for the window tests that need one.
  openbox
  # A Wayland session for the window tests (tests/e2e/test_wayland.py): sway's headless
  # compositor, which places the windows and offers the virtual pointer and keyboard the tests
  # drive it with, and grim, which captures what it draws.
  sway grim
  # Reading the window as a screen reader does: the accessibility bus and its Python client.
  at-spi2-core python3-pyatspi
  # The URL opener: the default handler (xdg-open), and a stand-in file manager on the test
  # session bus written with GLib's Python bindings.
  xdg-utils python3-gi
  openssl libgdk-pixbuf-2.0-dev
  # Driving the shell as a browser: WebKit's WebDriver and a standard WebDriver client.
  webkit2gtk-driver python3-selenium
  # The desktop metadata's validators, and the Debian package: its dependencies worked out from
  # the binaries (dpkg-shlibdeps, which CPack finds ELF files for with `file`), and its checker.
  desktop-file-utils appstream dpkg-dev file lintian
  # The type check of the macOS layer (tools/check_mac_layer.sh): GNUstep's Foundation and
  # AppKit headers, read by clang's Objective-C++ front end.
  libgnustep-base-dev libgnustep-gui-dev
)

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
else
  echo "setup: every package is installed"
fi
