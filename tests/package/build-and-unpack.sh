#!/usr/bin/env bash
# Builds the Debian package from a build folder, as a packager does, and unpacks it into a
# scratch root, as dpkg would install it, for the tests of the program as users get it.
set -euo pipefail

build=$1
out=$2

rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" 2>&1
deb=("$out"/kpx-tlk4-updater_*.deb)
ln -s "$(basename "${deb[0]}")" "$out/kpx-tlk4-updater.deb"
dpkg-deb -x "${deb[0]}" "$out/root"
