#!/usr/bin/env bash
# Sets up the machine, builds the app and runs it. On a machine with no display it runs the app
# on a virtual one, saves a screenshot of the window, stops the app and prints the picture's path.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
cmake --preset release
cmake --build --preset release --target vantorel

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/vantorel
fi
exec /usr/bin/python3 tools/run_headless.py build/release/vantorel build/release/screenshot.png
