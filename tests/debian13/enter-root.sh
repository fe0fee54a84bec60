#!/usr/bin/env bash
# Runs a command inside a Debian 13 root, in the mount and network namespaces that stage.sh made
# for it: what it mounts goes when the command ends, and nothing of it shows outside.
#
#   enter-root.sh ROOT COMMAND...
set -euo pipefail

root=$1
shift

mount -t proc proc "$root/proc"
# A pseudo-terminal instance of the root's own, for umockdev's controller.
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
mount -t tmpfs tmpfs "$root/dev/shm"
mount -t tmpfs tmpfs "$root/run"
mount -t tmpfs tmpfs "$root/tmp"
# The network namespace starts with its loopback down.
ip link set lo up 2> /dev/null || true

exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM=dumb "$@"
