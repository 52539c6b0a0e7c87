#!/usr/bin/env bash
# Sets up the machine, lints the tree (tools/lint.sh: formatting, shell scripts, Python), builds
# everything and runs every test: the clang-tidy checks, the unit, GTK layer and end-to-end tests
# in the developer build (AddressSanitizer + UndefinedBehaviorSanitizer), then the unit tests
# again under ThreadSanitizer, then the Debian package (built, linted, installed, run, purged),
# then each fuzz target for a few thousand inputs from its seed corpus; and last, checks that the
# run left nothing in the user's home (tools/home_check.sh).
#
# On a small machine most of the time is the end-to-end tests, which spend much of theirs waiting
# on the engine, the X server and their own timeouts rather than computing. The builds and checks
# that the later steps need (clang-tidy, the ThreadSanitizer, package and fuzz builds) therefore
# run beside them at the lowest priority, so they take only the processor time the tests leave;
# each prints its output when it has ended, and a failure fails the run. The checks are the same
# as when every step runs one after the other; `tools/test.sh --one-by-one` does that.
set -euo pipefail
cd "$(dirname "$0")/.."

one_by_one=false
if [ "${1:-}" = --one-by-one ]; then one_by_one=true; fi

logs=build/test-logs
mkdir -p "$logs"

# beside NAME COMMAND...: starts the command in the background at the lowest priority, its output
# in build/test-logs/NAME.log; done_beside NAME waits for it, prints that output and fails if the
# command did. With --one-by-one, beside runs the command at once in the foreground.
declare -A beside_pids=()
beside() {
  local name="$1"
  shift
  if "$one_by_one"; then
    "$@"
    return
  fi
  # A subshell that lowers its own priority first, so shell functions can run beside too.
  (
    renice -n 19 -p "$BASHPID" >/dev/null
    "$@"
  ) >"$logs/$name.log" 2>&1 &
  beside_pids[$name]=$!
}
done_beside() {
  local name="$1" status=0
  if "$one_by_one"; then return; fi
  wait "${beside_pids[$name]}" || status=$?
  unset "beside_pids[$name]"
  echo "--- $name (run beside the tests) ---"
  cat "$logs/$name.log"
  if [ "$status" -ne 0 ]; then
    echo "test: $name failed (exit status $status); its output is above" >&2
    return "$status"
  fi
}
# A step that fails ends the run; what still runs beside it ends with it, down to the processes
# it started (found by their parent's id).
kill_tree() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do kill_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
stop_beside() {
  local pid
  for pid in "${beside_pids[@]}"; do kill_tree "$pid"; done
}
trap stop_beside EXIT

tools/setup.sh
# Every test has a home of its own: what the run adds to the user's home fails it at the end.
home_snapshot="$(mktemp)"
tools/home_check.sh snapshot "$home_snapshot"

# The macOS layer, type-checked here: every file of desktop_mac/ against GNUstep's AppKit and
# our declarations of Apple's WebKit (docs/mac.md says what this can and cannot catch). Like the
# lint, it needs no build and runs on one core, so the two run side by side.
beside mac_layer tools/check_mac_layer.sh
# The checks that need no build come first, so a slip of style fails in seconds.
tools/lint.sh
done_beside mac_layer

cmake --preset dev
cmake --build --preset dev
# The unit tests share nothing and run two at a time.
ctest --preset dev -L unit -j2

# The static checks of .clang-tidy over the core and the GTK layer; any finding fails. A file
# takes it several seconds, so the files are checked a few at a time on every core. The build
# compiles each library's files in batches, so each file's own command comes from a database
# split out of the build's (tools/split_compile_commands.py); checked alone, a file that would
# compile only beside the others of its batch (a missing include) fails here.
# (Its count of the warnings it suppressed in library headers, one line a file, is left out.)
clang_tidy() {
  tools/split_compile_commands.py build/dev build/dev/one-by-one
  printf '%s\0' base/*.cpp config/*.cpp desktop/*.cpp content/*.cpp bridge/*.cpp shell/*.cpp \
    commands/*.cpp app/*.cpp desktop_gtk/*.cpp desktop_gtk/web_process/*.cpp |
    xargs -0 -n 4 -P "$(nproc)" clang-tidy -p build/dev/one-by-one --quiet \
    --warnings-as-errors='*' 2> >(grep -v ' warnings\? generated\.$' >&2)
}
# The builds the later steps run, one after the other: ThreadSanitizer's unit tests, the Debian
# package (tools/test_package.sh builds it again, which then finds nothing to do) and the fuzz
# targets (clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer).
later_builds() {
  cmake --preset tsan
  cmake --build --preset tsan --target vantorel_unit_tests
  tools/test_package.sh --build-only
  cmake --preset fuzz
  cmake --build --preset fuzz
}
beside clang_tidy clang_tidy
beside later_builds later_builds

# The GTK layer and end-to-end tests, two at a time: each end-to-end file has a network namespace,
# a display and homes of its own (tests/e2e/CMakeLists.txt).
ctest --preset dev -LE unit -j2

done_beside clang_tidy
done_beside later_builds

# The unit tests under ThreadSanitizer compute; the package test mostly waits on the installed
# program. So they run side by side.
beside tsan_unit ctest --preset tsan
# The Debian package: built, checked with lintian, installed, run and purged (docs/packaging.md).
tools/test_package.sh
done_beside tsan_unit

# The fuzz targets, each for a bounded number of inputs; what they find goes to a scratch folder,
# not into the tree.
fuzz_work="$(mktemp -d)"
VANTOREL_FUZZ_WORK="$fuzz_work" fuzz/run.sh all -runs=5000
rm -rf "$fuzz_work"

tools/home_check.sh compare "$home_snapshot"
rm -f "$home_snapshot"
