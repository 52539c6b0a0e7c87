#!/usr/bin/env bash
# on_own_display.sh SCREEN COMMAND...: runs the command on an Xvfb display of its own, one whose
# number the server picks (-displayfd) among those no other server on the machine holds. A number
# chosen before the server starts (as `xvfb-run -a` does, from the lock files it sees) can be taken
# by another run's server meanwhile, and then this one fails to start.
set -euo pipefail
screen="$1"
shift

ready="$(mktemp)"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
xvfb=$!
# The server ends with the command, however the command ends (a timeout's signal included).
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$ready"' EXIT
trap 'exit 143' TERM INT
# The server writes its number and a newline, in one write, once it takes connections.
for _ in $(seq 300); do
  if [ "$(wc -l <"$ready")" -ge 1 ] || ! kill -0 "$xvfb" 2>/dev/null; then break; fi
  sleep 0.1
done
number="$(tr -d '\n' <"$ready")"
if [ -z "$number" ]; then
  echo "on_own_display: Xvfb did not start" >&2
  exit 1
fi

DISPLAY=":$number" "$@"
