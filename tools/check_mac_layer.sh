#!/usr/bin/env bash
# Type-checks every file of desktop_mac/ on this Linux machine: clang's Objective-C++ front end,
# with ARC, against GNUstep's Foundation and AppKit headers and our own declarations of the Apple
# APIs GNUstep lacks (desktop_mac/checking/). It compiles nothing and links nothing; what it
# catches and what it cannot is in docs/mac.md.
#
#   tools/check_mac_layer.sh            check every file
#   tools/check_mac_layer.sh FILE...    check these files only (still against the same rules)
set -euo pipefail
cd "$(dirname "$0")/.."

layer=desktop_mac
checking=$layer/checking
gnustep=/usr/include/GNUstep
gnu_runtime=$(dirname "$(dirname "$(find /usr/lib/gcc/x86_64-linux-gnu -path '*/include/objc/objc.h' | sort -V | tail -1)")")
[ -d "$gnustep/AppKit" ] || { echo "check_mac_layer: GNUstep's headers are missing (tools/setup.sh installs them)" >&2; exit 1; }

flags=(
  -std=c++20 -x objective-c++ -fobjc-arc -fobjc-runtime=gnustep-2.0 -fblocks -fsyntax-only
  -Wall -Wextra -Werror -Wno-unused-parameter
  # A delegate method whose parameter or block types differ from the protocol's declaration.
  -Wmismatched-parameter-types -Wmismatched-return-types
  # A selector that no interface declares.
  -Wundeclared-selector -Wobjc-method-access
  -DGNUSTEP -DGNUSTEP_BASE_LIBRARY=1 -DGNU_GUI_LIBRARY=1 -DGNU_RUNTIME=1 -D_NATIVE_OBJC_EXCEPTIONS
  -I. -isystem "$checking/include" -isystem "$gnustep" -isystem "$gnu_runtime"
  -include "$checking/apple_additions.h"
)

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(find "$layer" -maxdepth 1 -name '*.mm' | sort)
  # Every header of the layer must be reached through a checked source, and every source checked.
  mapfile -t headers < <(find "$layer" -maxdepth 1 -name '*.h' | sort)
  for header in "${headers[@]}"; do
    grep -lq "\"$header\"" "${files[@]}" || {
      echo "check_mac_layer: $header is included by no .mm file, so nothing checks it" >&2
      exit 1
    }
  done
  # Every source must be built on a Mac too: listed in the layer's CMakeLists.txt.
  for file in "${files[@]}"; do
    grep -qE "(^[[:space:]]+|/)$(basename "$file")(\"|\$)" "$layer/CMakeLists.txt" || {
      echo "check_mac_layer: $file is not in $layer/CMakeLists.txt, so no Mac build compiles it" >&2
      exit 1
    }
  done
fi
[ ${#files[@]} -gt 0 ] || { echo "check_mac_layer: no .mm files in $layer" >&2; exit 1; }

failed=0
for file in "${files[@]}"; do
  if clang++ "${flags[@]}" "$file"; then
    echo "checked: $file"
  else
    echo "FAILED: $file" >&2
    failed=$((failed + 1))
  fi
done
echo "$((${#files[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
