#!/usr/bin/env bash
# Checks the tree without building it, and fails on any finding:
#   - clang-format (the repo's .clang-format): every tracked C++ and Objective-C++ source,
#   - shellcheck: every tracked shell script, found by its .sh name or its sh/bash #! line,
#   - pyflakes3 (unused imports and names, undefined names, ...) and pycodestyle (lines of at
#     most 100 columns, as the C++ has): every tracked Python file.
# The checks that need a build (clang-tidy) are in tools/test.sh. tools/setup.sh installs the
# linters.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in clang-format shellcheck pyflakes3 pycodestyle; do
  command -v "$tool" >/dev/null || {
    echo "lint: $tool is missing (tools/setup.sh installs it)" >&2
    exit 1
  }
done

# Tracked files that match the patterns and are on disk (a deletion not yet committed is skipped).
tracked() {
  local file
  while IFS= read -r -d '' file; do
    if [ -f "$file" ]; then printf '%s\0' "$file"; fi
  done < <(git ls-files -z -- "$@")
}

failed=()

# Every source is checked, desktop_mac/checking/ included: its declarations of Apple's APIs are
# written here, not copied from an SDK, so they keep the house style like any other file.
mapfile -d '' -t sources < <(tracked '*.cpp' '*.hpp' '*.h' '*.mm')
echo "lint: clang-format, ${#sources[@]} files"
clang-format --dry-run -Werror "${sources[@]}" || failed+=(clang-format)

# A script is a .sh file or one whose #! line runs sh or bash (.ci/run has no suffix).
is_script() {
  local first
  [[ "$1" == *.sh ]] && return 0
  first="$(head -c 200 -- "$1" | tr -d '\0' | head -n 1)"
  [[ "$first" =~ ^'#!'(/usr/bin/env\ +|/bin/|/usr/bin/)(ba)?sh([[:space:]]|$) ]]
}
scripts=()
while IFS= read -r -d '' file; do
  if is_script "$file"; then scripts+=("$file"); fi
done < <(tracked)
echo "lint: shellcheck, ${#scripts[@]} files"
shellcheck "${scripts[@]}" || failed+=(shellcheck)

mapfile -d '' -t python < <(tracked '*.py')
echo "lint: pyflakes3 and pycodestyle, ${#python[@]} files"
pyflakes3 "${python[@]}" || failed+=(pyflakes3)
pycodestyle --max-line-length=100 "${python[@]}" || failed+=(pycodestyle)

if [ ${#failed[@]} -gt 0 ]; then
  echo "lint: findings from ${failed[*]}" >&2
  exit 1
fi
echo "lint: no findings"
