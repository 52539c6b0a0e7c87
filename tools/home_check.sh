#!/usr/bin/env bash
# The test command's check that a run leaves nothing in the user's home:
#   tools/home_check.sh snapshot FILE   writes the paths in $HOME, down to four levels, to FILE;
#   tools/home_check.sh compare FILE    lists the paths that were not there at the snapshot and
#                                       fails if there is any.
# Left out: the compiler cache, which the build fills on purpose, and this repository if it lies
# in the home.
set -euo pipefail
usage="usage: tools/home_check.sh snapshot|compare FILE"
[ $# -eq 2 ] || { echo "$usage" >&2; exit 2; }
root="$(cd "$(dirname "$0")/.." && pwd -P)"
home="$(cd "$HOME" && pwd -P)"

listing() {
  local skip=("$home/.cache/ccache" "$home/.ccache" "$root") prune=() path
  if [ -n "${CCACHE_DIR:-}" ]; then skip+=("$CCACHE_DIR"); fi
  for path in "${skip[@]}"; do prune+=(-path "$path" -o); done
  find "$home" -mindepth 1 -maxdepth 4 \( "${prune[@]}" -false \) -prune -o -print | LC_ALL=C sort
}

case "$1" in
  snapshot) listing >"$2" ;;
  compare)
    added="$(listing | LC_ALL=C comm -13 "$2" -)"
    if [ -n "$added" ]; then
      echo "home check: the run left these in $home (a test without a home of its own?):" >&2
      echo "$added" >&2
      exit 1
    fi
    echo "home check: nothing new in $home"
    ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
