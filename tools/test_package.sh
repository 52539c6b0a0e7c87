#!/usr/bin/env bash
# Builds the Debian package the way docs/packaging.md does, from a build whose panel is the local
# test panel, checks it with lintian, then installs it on this machine, runs the installed program
# and purges it (tests/package). Needs root or sudo, and no Vantorel installed already.
# `tools/test_package.sh --build-only` only builds the package (the test command does so while
# other tests run, and runs the whole script later).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/package-test
cmake --preset package -B "$build" -DVANTOREL_PANEL_URL=http://127.0.0.1:27635/login
cmake --build "$build" --target package
package="$build/vantorel_1.0.0_amd64.deb"
if [ "${1:-}" = --build-only ]; then exit 0; fi

# Errors fail the run; warnings and notes are printed for whoever reads the log.
lintian --fail-on error --display-info "$package"

# Installed, run and purged; then installed from a signed apt repository of the test's own and
# upgraded to a next version, keeping the login. The tests and what they start (the X server, the
# session bus) have a home of their own, as every other test does: nothing lands in the user's.
home="$PWD/$build/test-home"
rm -rf "$home"
mkdir -p "$home/.config" "$home/.local/share" "$home/.local/state" "$home/.cache"
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" \
  VANTOREL_PACKAGE="$package" /usr/bin/python3 -m pytest -q -p no:cacheprovider -rs \
  tests/package/test_installed_package.py tests/package/test_package_upgrade.py
