#!/bin/sh
# Runs the command given in the network namespace this script was started in (by `unshare -n`,
# see tests/e2e/CMakeLists.txt) once its loopback is up. A fresh namespace has only a loopback,
# and it is down: nothing, not even 127.0.0.1, answers until it is brought up. Each end-to-end
# file so has every port of 127.0.0.1 to itself, its builds' compiled-in ones among them, and
# neither a file running beside it nor another test run on the machine can take one.
set -eu
ip link set lo up
exec "$@"
