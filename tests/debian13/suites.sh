#!/usr/bin/env bash
# Inside the Debian 13 root (enter-root.sh): the README's set-up, the plain build and its whole
# suite, then the package from that build installed with apt and taken through a whole update
# against the simulated controller. Ends with one line of figures; exits non-zero on a failure.
set -uo pipefail
cd "$(dirname "$0")/../.."

failed=0
step()
{
    echo
    echo "=== Debian 13: $1"
}

step "scripts/setup.sh (nothing is missing: the root was made with what it installs)"
scripts/setup.sh || exit 1

step "scripts/build.sh plain (JUCE $(dpkg-query -W -f='${Version}' juce-modules-source), $(g++ --version | head -n 1))"
build_start=$SECONDS
scripts/build.sh plain || exit 1
build_s=$((SECONDS - build_start))

step "the screens rendered, for the comparison with Debian 12's"
rm -rf build/screens
. build/programs.sh
"$render_screens" build/screens || failed=1

step "ctest --preset plain"
tests_start=$SECONDS
ctest --preset plain || failed=1
tests_s=$((SECONDS - tests_start))

step "the package as apt installs it, through a whole update"
deb=$(readlink -f build/tests/package/package/kpx-tlk4-updater.deb)
lintian --fail-on error,warning "$deb" && echo "lintian (Debian 13's, $(dpkg-query -W -f='${Version}' lintian)): no error, no warning" || failed=1
dpkg-deb -f "$deb" Depends
if apt-get install -y -q "$deb" > build/apt-install.log 2>&1; then
    # On a session bus of its own, as ctest runs it: its clicks find the buttons in the window's accessibility tree.
    KPX_INSTALLED_ROOT=/ tests/support/run-on-xvfb.sh env GSETTINGS_BACKEND=memory dbus-run-session -- \
        umockdev-wrapper build/tests/package/installed_tests_artefacts/RelWithDebInfo/installed_tests \
        --gtest_filter='InstalledProgram.TheMenuEntryStartsItWithTheFileBesideTheProgram' || failed=1
else
    cat build/apt-install.log
    failed=1
fi
# The root is kept for the next run: it goes back to what was made.
apt-get purge -y -q kpx-tlk4-updater > /dev/null 2>&1
rm -rf /usr/lib/kpx-tlk4-updater

echo
echo "Debian 13: build ${build_s} s, suites ${tests_s} s"
exit $failed
