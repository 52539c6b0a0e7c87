#!/usr/bin/env bash
# Sets up the machine, builds the app and runs it. On a machine with no display it runs the app
# on a virtual one, saves a screenshot of the window, stops the app and prints the picture's path.
#
#   tools/run.sh [--verbose]
#
# The configure and build output goes to build/run.log (shown here with --verbose, and its end
# whenever a step fails); the app's own messages and errors show as they come.
set -euo pipefail
cd "$(dirname "$0")/.."

verbose=0
if [ "${1:-}" = "--verbose" ]; then verbose=1; fi

tools/setup.sh

mkdir -p build
log="$PWD/build/run.log"
: >"$log"
step() {
  if [ "$verbose" -eq 1 ]; then
    "$@"
  elif ! "$@" >>"$log" 2>&1; then
    echo "run: '$*' failed; the end of its output (all of it in $log):" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}
if [ "$verbose" -eq 0 ]; then
  echo "run: configuring and building build/release (output in $log)"
fi
step cmake --preset release
step cmake --build --preset release --target vantorel

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/vantorel
fi
exec /usr/bin/python3 tools/run_headless.py build/release/vantorel build/release/screenshot.png
