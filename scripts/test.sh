#!/usr/bin/env bash
# Sets up, builds and runs the test suite in three builds, as CMakePresets.json names them: the
# whole suite in the plain build (build/), the source's format and layering included, and labelled suites under AddressSanitizer with UndefinedBehaviorSanitizer
# (build-asan/) and under ThreadSanitizer (build-tsan/); which suites those are, and why, is said
# where the labels are set, in tests/CMakeLists.txt. Then the Debian 13 stage builds and runs the
# whole plain suite in a Debian 13 root with its JUCE 8, and its package through a whole update
# (tests/debian13/). Last, the system test boots a Debian 12 guest under QEMU and runs the package
# there against the kernel's own USB and HID stack (tests/system/). Exits non-zero if any build or
# run fails; every run is made even when an earlier one failed, so that all summaries are shown.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

# The Debian 13 root and the system test's guest image (both below) are mostly downloads: they are
# made while the builds compile, the image from the plain build's package, and the suites start
# only once both are there, so that neither loads a machine that runs timed tests.
# A run that stops early (a build that fails) still waits for them: a second run started meanwhile
# would otherwise make the same root or image again beside the first, each deleting the other's.
root_log=$(mktemp)
image_log=$(mktemp)
trap 'wait; rm -f "$root_log" "$image_log"' EXIT
tests/debian13/stage.sh --root-only > "$root_log" 2>&1 &
root_job=$!

scripts/build.sh plain
tests/system/system-test.sh --image-only build > "$image_log" 2>&1 &
image_job=$!
scripts/build.sh asan
scripts/build.sh tsan

wait "$root_job" || true
cat "$root_log"
wait "$image_job" || true
cat "$image_log"

failed=0
stage()
{
    echo
    echo "=== $1"
}

# The presets set the sanitizers' options: leaks, bad accesses and undefined behaviour end the
# test with an error, and ThreadSanitizer's reports fail it through its exit code. umockdev-wrapper
# preloads its library ahead of the AddressSanitizer runtime, which the runtime would otherwise
# refuse. The suites that open a real window (under Xvfb) run without the leak check: JUCE loads
# the X libraries with dlopen and closes them at exit, so LeakSanitizer can name neither the
# module nor the function of what X still holds, and no suppression can single those out. Bad
# accesses and undefined behaviour are still caught there.
for preset in plain asan asan-windowed tsan; do
    stage "ctest --preset $preset"
    ctest --preset "$preset" || failed=1
done

# Debian 13, the current stable release, with its JUCE 8 and GCC 14, in the root made above (about
# ten minutes on a machine's first run) and kept outside the tree; the plain build only, the
# sanitizers' runs being the same code's.
stage "Debian 13: the plain build and its whole suite in a Debian 13 root, its package through a whole update"
debian13_start=$SECONDS
debian13_status=0
tests/debian13/stage.sh || debian13_status=$?
case $debian13_status in
    0) ;;
    77) echo "Debian 13 stage: SKIPPED (not passed)" ;;
    *) failed=1 ;;
esac
echo "Debian 13 stage: $((SECONDS - debian13_start)) s"

# Last, the package in a booted Debian 12 against the kernel's own USB and HID stack, in the guest
# whose image was built above (two to ten minutes on a machine's first run) and kept outside the
# tree.
stage "system test: the package in a Debian 12 guest, a USB gadget as the controller"
system_status=0
tests/system/system-test.sh build || system_status=$?
case $system_status in
    0) ;;
    77) echo "system test: SKIPPED (not passed)" ;;
    *) failed=1 ;;
esac

exit $failed
