#!/usr/bin/env bash
# Runs fuzz targets of the fuzz build (cmake --preset fuzz && cmake --build --preset fuzz) over
# their seed corpora, with their dictionaries.
#
#   fuzz/run.sh TARGET|all [libFuzzer options...]
#
# e.g. `fuzz/run.sh all -runs=5000` or `fuzz/run.sh glob -max_total_time=3600 -jobs=2`. Each
# target works in $VANTOREL_FUZZ_WORK/TARGET (default build/fuzz/work/TARGET): the inputs it
# finds go to corpus/ there and crashes to crash-* files, and the seeds in fuzz/corpus/ are only
# read. Targets run one after the other; the last line counts those that passed and failed, and
# the script fails when one did.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

# Every target has its seed corpus, in a folder of its name.
targets=()
for folder in fuzz/corpus/*/; do targets+=("$(basename "$folder")"); done

if [ $# -lt 1 ]; then
  echo "usage: fuzz/run.sh TARGET|all [libFuzzer options...]; targets: ${targets[*]}" >&2
  exit 2
fi
chosen=("$1")
shift
if [ "${chosen[0]}" = all ]; then chosen=("${targets[@]}"); fi

work="${VANTOREL_FUZZ_WORK:-build/fuzz/work}"
mkdir -p "$work"
work="$(cd "$work" && pwd)"

passed=0
failed=()
for target in "${chosen[@]}"; do
  binary="$root/build/fuzz/fuzz/fuzz_$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz/run.sh: no $binary; build it with cmake --build --preset fuzz" >&2
    exit 2
  fi
  options=(-artifact_prefix="$work/$target/")
  if [ -f "fuzz/dict/$target.dict" ]; then options+=(-dict="$root/fuzz/dict/$target.dict"); fi
  mkdir -p "$work/$target/corpus"
  echo "fuzz/run.sh: $target"
  # From the target's folder, so that the logs of -jobs land there too.
  if (cd "$work/$target" && "$binary" "${options[@]}" "$@" corpus "$root/fuzz/corpus/$target"); then
    passed=$((passed + 1))
  else
    failed+=("$target")
    echo "fuzz/run.sh: $target failed; its findings are in $work/$target/" >&2
  fi
done
echo "fuzz: $passed passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
