#!/usr/bin/env bash
# Sets up the machine, builds the app and runs it. On a machine with no display it runs the app
# on a virtual one, saves a screenshot of the window, stops the app and prints the picture's path.
#
#   tools/run.sh [--verbose] [--preset NAME]
#
# --preset builds and runs another configure preset than `release`, such as one for your own
# panel (docs/your-panel.md). The configure and build output goes to build/run.log (shown here
# with --verbose, and its end whenever a step fails); the app's own messages and errors show as
# they come.
set -euo pipefail
cd "$(dirname "$0")/.."

verbose=0
preset=release
while [ $# -gt 0 ]; do
  case "$1" in
    --verbose) verbose=1 ;;
    --preset) preset="${2:?--preset needs a name}"; shift ;;
    *) echo "usage: tools/run.sh [--verbose] [--preset NAME]" >&2; exit 2 ;;
  esac
  shift
done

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
  echo "run: configuring and building with the $preset preset (output in $log)"
fi
step cmake --preset "$preset"
step cmake --build --preset "$preset" --target vantorel

build="build/$preset"
name="$(sed -n 's/^VANTOREL_PRODUCT_NAME:STRING=//p' "$build/CMakeCache.txt")"
product_panel="https://panel.vantorel.com/login"
panel="$(cat "$build/vantorel_generated/panel_url.txt")"
if [ "$panel" != "$product_panel" ]; then
  echo "run: note: this build opens $panel, not the product's panel ($product_panel)"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/vantorel"
fi
exec /usr/bin/python3 tools/run_headless.py "$build/vantorel" "$build/screenshot.png" "$name"
