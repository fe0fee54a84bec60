#!/usr/bin/env bash
# Builds the Debian 12 guest that the system test boots, once per machine: a minimal bookworm
# from this machine's own apt sources, with Debian's kernel, systemd, udev, logind and polkit, an
# X server, the tools that the test reads the guest with, and the run-time dependencies of the
# package, read from its control file, since the guest has no network. It is kept outside the
# work tree, under a key made of all that goes into it, and built again only when that changes.
#
#   build-image.sh PACKAGE.deb   → prints the folder that holds vmlinuz, initrd.img and root.img;
#                                  exit 77 when the image is to be built and a tool for it is
#                                  missing here (its name on the standard error stream)
set -euo pipefail

deb=$1
here=$(cd "$(dirname "$0")" && pwd)
cache=${KPX_GUEST_CACHE:-/var/tmp/kpx-tlk4-guest}

# The guest's own base: what boots, logs the seat's user in and answers Inhibit; the X server and
# input for the program's window; the accessibility bus and the suite's AT-SPI client, which read
# the screens; acl, usbutils and xwd for the evidence.
base=(systemd systemd-sysv udev dbus libpam-systemd login kmod initramfs-tools linux-image-amd64
      polkitd acl usbutils procps xvfb xdotool x11-utils x11-apps at-spi2-core python3-pyatspi)

# The package's dependencies, without versions, the first of each set of alternatives.
mapfile -t depends < <(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/[[:space:]]//g' | grep -v '^$' | sort -u)
packages=$(printf '%s\n' "${base[@]}" "${depends[@]}" | sort -u | paste -sd, -)

sources=()
for s in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
    [ -s "$s" ] && sources+=("$s")
done
key=$( (echo "$packages"; cat "$0" "$here"/guest/* "${sources[@]}") | sha256sum | cut -c1-16)
image=$cache/$key

if [ -f "$image/ready" ]; then
    echo "$image"
    exit 0
fi

for tool in mmdebstrap:mmdebstrap mkfs.ext4:e2fsprogs; do
    if ! command -v "${tool%%:*}" > /dev/null; then
        echo "system test: skipped, no ${tool%%:*} here (Debian's package ${tool#*:}), which builds the guest's image" >&2
        exit 77
    fi
done

echo "Building the guest image $image (about 5 minutes)" >&2
start=$SECONDS
rm -rf "$image"
mkdir -p "$image"
root=$image/rootfs
echo "  (mmdebstrap's account: $cache/$key.log)" >&2

aptopts=()
# The machine's apt options (its proxies, its checks), but none that runs commands on the host.
for o in $(grep -L -i invoke /etc/apt/apt.conf.d/*); do
    aptopts+=(--aptopt="$o")
done

mmdebstrap --variant=minbase --include="$packages" "${aptopts[@]}" \
    --customize-hook='echo kpx-guest > "$1/etc/hostname"' \
    --customize-hook='echo "/dev/vda / ext4 defaults 0 1" > "$1/etc/fstab"' \
    --customize-hook='chroot "$1" useradd --create-home --shell /bin/bash kpx' \
    --customize-hook='chroot "$1" passwd --delete kpx' \
    --customize-hook="install -D -m 0644 $here/guest/autologin.conf \"\$1/etc/systemd/system/getty@tty1.service.d/autologin.conf\"" \
    --customize-hook="install -m 0644 -o 1000 -g 1000 $here/guest/bash_profile \"\$1/home/kpx/.bash_profile\"" \
    --customize-hook="install -m 0755 $here/guest/run-payload \"\$1/usr/local/sbin/run-payload\"" \
    --customize-hook="install -m 0644 $here/guest/kpx-payload.service \"\$1/etc/systemd/system/kpx-payload.service\"" \
    --customize-hook='chroot "$1" systemctl enable kpx-payload.service' \
    --customize-hook='chroot "$1" systemctl mask apt-daily.timer apt-daily-upgrade.timer e2scrub_all.timer fstrim.timer man-db.timer dpkg-db-backup.timer' \
    --customize-hook='sed -i "s/^MODULES=.*/MODULES=list/" "$1/etc/initramfs-tools/initramfs.conf"' \
    --customize-hook='printf "virtio_pci\nvirtio_blk\next4\n" >> "$1/etc/initramfs-tools/modules"' \
    --customize-hook='chroot "$1" update-initramfs -u -k all' \
    --customize-hook="cp \"\$1\"/boot/vmlinuz-* $image/vmlinuz && cp \"\$1\"/boot/initrd.img-* $image/initrd.img" \
    bookworm "$root" "${sources[@]}" > "$cache/$key.log" 2>&1 || { tail -n 30 "$cache/$key.log" >&2; exit 1; }

# A raw ext4 image made from the folder: no loop device needed. A quarter free for the test.
size_mib=$(( $(du -sm "$root" | cut -f1) * 5 / 4 + 200 ))
mkfs.ext4 -q -F -L root -d "$root" "$image/root.img" "${size_mib}M" >&2
rm -rf "$root"

# Other keys are older guests: only one is kept.
find "$cache" -mindepth 1 -maxdepth 1 ! -name "$key" ! -name "$key.log" -exec rm -rf {} +

echo "built in $((SECONDS - start)) s, $(du -sh --apparent-size "$image" | cut -f1) ($(du -sh "$image" | cut -f1) on disk)" > "$image/ready"
cat "$image/ready" >&2
echo "$image"
