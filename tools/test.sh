#!/usr/bin/env bash
# Sets up the machine, lints the tree (tools/lint.sh: formatting, shell scripts, Python), builds
# everything and runs every test: the clang-tidy checks, the unit, GTK layer and end-to-end tests
# in the developer build (AddressSanitizer + UndefinedBehaviorSanitizer), then the unit tests
# again under ThreadSanitizer, then the Debian package (built, linted, installed, run, purged),
# then each fuzz target for a few thousand inputs from its seed corpus; and last, checks that the
# run left nothing in the user's home (tools/home_check.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
# Every test has a home of its own: what the run adds to the user's home fails it at the end.
home_snapshot="$(mktemp)"
tools/home_check.sh snapshot "$home_snapshot"
# The checks that need no build come first, so a slip of style fails in seconds.
tools/lint.sh

cmake --preset dev
cmake --build --preset dev
# The static checks of .clang-tidy over the core and the GTK layer; any finding fails. A file
# takes it several seconds, so the files are checked a few at a time on every core.
# (Its count of the warnings it suppressed in library headers, one line a file, is left out.)
printf '%s\0' base/*.cpp config/*.cpp desktop/*.cpp content/*.cpp bridge/*.cpp shell/*.cpp \
  commands/*.cpp app/*.cpp desktop_gtk/*.cpp desktop_gtk/web_process/*.cpp |
  xargs -0 -n 4 -P "$(nproc)" clang-tidy -p build/dev --quiet --warnings-as-errors='*' \
  2> >(grep -v ' warnings\? generated\.$' >&2)
# The unit tests share nothing and run two at a time; the GTK layer and end-to-end tests one after
# the other (the end-to-end tests' local servers use fixed ports).
ctest --preset dev -L unit -j2
ctest --preset dev -LE unit

# The macOS layer, type-checked here: every file of desktop_mac/ against GNUstep's AppKit and
# our declarations of Apple's WebKit (docs/mac.md says what this can and cannot catch).
tools/check_mac_layer.sh

cmake --preset tsan
cmake --build --preset tsan --target vantorel_unit_tests
ctest --preset tsan

# The Debian package: built, checked with lintian, installed, run and purged (docs/packaging.md).
tools/test_package.sh

# The fuzz targets (clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer), each
# for a bounded number of inputs; what they find goes to a scratch folder, not into the tree.
cmake --preset fuzz
cmake --build --preset fuzz
fuzz_work="$(mktemp -d)"
VANTOREL_FUZZ_WORK="$fuzz_work" fuzz/run.sh all -runs=5000
rm -rf "$fuzz_work"

tools/home_check.sh compare "$home_snapshot"
rm -f "$home_snapshot"
