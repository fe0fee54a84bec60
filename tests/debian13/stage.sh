#!/usr/bin/env bash
# The Debian 13 stage of the test command: in a Debian 13 (trixie) root made by make-chroot.sh,
# the README's set-up, the plain build with Debian 13's JUCE 8 and GCC 14, and its whole suite,
# the windowed and screen-reader suites on X servers of their own inside the root; then the
# package built there, installed with apt and taken through a whole update. The root runs in
# namespaces of its own: its /dev/pts (umockdev's controller is a pseudo-terminal), its /proc,
# and a network of its own, so that its X servers and buses meet none of the machine's.
#
#   stage.sh              exit 0: passed; 77: skipped, the root cannot be made here; else failed
#   stage.sh --root-only  makes the root, or finds it made, and stops there; the same exits
set -euo pipefail

root_only=false
[ "${1:-}" = --root-only ] && root_only=true

here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
start=$SECONDS

skip()
{
    echo "Debian 13 stage: $1"
    exit 77
}

[ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" != trixie ] \
    || skip "this machine is Debian 13 itself; the stages above ran on it"

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2> /dev/null || skip "a root of its own needs root or sudo"
    sudo=(sudo)
fi
command -v unshare > /dev/null || skip "unshare (util-linux) is missing"

status=0
root=$("${sudo[@]}" "$here/make-chroot.sh") || status=$?
[ $status -eq 0 ] || skip "the Debian 13 root could not be made (make-chroot.sh: $status)"
echo "Debian 13 stage: root $root: $(cat "$root.ready") ($((SECONDS - start)) s to have it)"
! $root_only || exit 0

# The tree without its build folders; the root's own build folder stays between runs.
tree=$root/root/kpx-tlk4
"${sudo[@]}" mkdir -p "$tree"
"${sudo[@]}" find "$tree" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
# Each file is new to the root's build: a source older than the root's last build would
# otherwise keep that build's object.
tar -C "$source" --exclude=./.git --exclude='./build*' -cf - . | "${sudo[@]}" tar -C "$tree" --touch -xf -

failed=0
"${sudo[@]}" unshare --mount --net --propagation private "$here/enter-root.sh" "$root" /root/kpx-tlk4/tests/debian13/suites.sh || failed=1

# The same screens from this machine's plain build beside Debian 13's.
build=$source/build
if [ -f "$build/programs.sh" ] && . "$build/programs.sh" && [ -x "${render_screens:-}" ]; then
    rm -rf "$build/screens-debian12" "$build/screens-debian13"
    "$render_screens" "$build/screens-debian12" || failed=1
    # The root's home is root's alone.
    "${sudo[@]}" cp -r "$tree/build/screens" "$build/screens-debian13"
    "${sudo[@]}" chown -R "$(id -u):$(id -g)" "$build/screens-debian13"
    "$here/compare-screens.sh" "$build/screens-debian12" "$build/screens-debian13" "$build/screens-compared" || failed=1
else
    echo "Debian 13 stage: no plain build here to compare the screens with (scripts/build.sh plain)"
    failed=1
fi

echo "Debian 13 stage: $((SECONDS - start)) s in all"
exit $failed
