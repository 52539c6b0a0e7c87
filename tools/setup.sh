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
  # GnuTLS, for the client certificates on the PKCS#11 tokens p11-kit registers and the names in
  # them (the certificate chooser).
  libgnutls28-dev
  # EGL through libepoxy (GTK's own GL loader): the shell lists the machine's GL devices.
  libepoxy-dev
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
  # The company proxy of the company network tests (tests/e2e/test_company_network.py).
  squid
  # Their token for client certificates (SoftHSM2), and pkcs11-tool (opensc) to fill it.
  softhsm2 opensc
  # A keyring (the Secret Service) on a test's own session bus, for a remembered proxy login.
  gnome-keyring
  # The PAC runner that GNOME's proxy settings ask on the session bus for a PAC file.
  glib-networking-services
  # libproxy's JavaScript engine for PAC files: the product needs it at run time as well.
  libproxy1-plugin-webkit
  # What a browser tab gives, tested end to end: the X clipboard read back (xclip), a printed PDF's
  # text (pdftotext), and the English dictionary fields are spell-checked with.
  xclip poppler-utils hunspell-en-us
  # The desktop metadata's validators, and the Debian package: its dependencies worked out from
  # the binaries (dpkg-shlibdeps, which CPack finds ELF files for with `file`), and its checker.
  desktop-file-utils appstream dpkg-dev file lintian
  # The package test's upgrade through a signed apt repository of its own.
  reprepro gnupg
  # The type check of the macOS layer (tools/check_mac_layer.sh): GNUstep's Foundation and
  # AppKit headers, read by clang's Objective-C++ front end.
  libgnustep-base-dev libgnustep-gui-dev
)

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

# How long to wait for another package manager to let go of its lock, and how often to look.
# On a fresh desktop the automatic updates hold it for minutes after start-up.
lock_timeout="${VANTOREL_SETUP_LOCK_TIMEOUT:-1800}"
lock_poll="${VANTOREL_SETUP_LOCK_POLL:-10}"

# apt-get with the arguments given, run again while another program holds the package manager's
# lock, until lock_timeout seconds have passed. Any other failure stops at once.
apt_get() {
  local output status start=$SECONDS told=""
  output="$(mktemp)"
  while :; do
    status=0
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "$@" >"$output" 2>&1 || status=$?
    if [ "$status" -eq 0 ]; then
      if [ -n "$told" ]; then echo "setup: the lock is free; going on" >&2; fi
      cat "$output"
      break
    fi
    if ! grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' \
        "$output"; then
      cat "$output" >&2
      rm -f "$output"
      echo "setup: apt-get $1 failed (exit status $status); see its messages above" >&2
      return "$status"
    fi
    if [ $((SECONDS - start)) -ge "$lock_timeout" ]; then
      grep -E '^E: ' "$output" >&2 || true
      rm -f "$output"
      echo "setup: gave up after waiting ${lock_timeout} s for the package manager's lock;" \
        "the program holding it is named above. Let it finish (or stop it), then run" \
        "tools/setup.sh again." >&2
      return 1
    fi
    if [ -z "$told" ]; then
      grep -E '^E: ' "$output" >&2 || true
      echo "setup: another package manager holds the lock (on a fresh desktop, usually the" \
        "automatic updates); waiting for it, for up to ${lock_timeout} s" >&2
      told=1
    fi
    sleep "$lock_poll"
  done
  rm -f "$output"
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: every package is installed"
fi
