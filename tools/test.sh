#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the unit tests and the end-to-end
# tests in the developer build (AddressSanitizer + UndefinedBehaviorSanitizer), then the unit
# tests again under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh

cmake --preset dev
cmake --build --preset dev
ctest --preset dev

cmake --preset tsan
cmake --build --preset tsan --target vantorel_unit_tests
ctest --preset tsan
