#!/usr/bin/env bash
# The installed package against the kernel's own USB and HID stack: builds the package from a
# build folder as the README's install commands do, boots a Debian 12 guest under QEMU (the image
# built once per machine by build-image.sh), and runs scenarios.sh there with the package, the
# simulated controller as a USB gadget, an update file, the suite's AT-SPI client and the
# program's own strings in the share. Prints the guest's account and ends with the count of its
# scenarios that passed and failed.
#
#   system-test.sh BUILD_DIR    exit 0: passed; 77: skipped, and the line before says what this
#                               machine lacks for it; else failed
#   system-test.sh --image-only BUILD_DIR
#                               builds the package and the guest's image, or finds the image
#                               built, and stops there; the same exits
#
# KPX_SYSTEM_FIGURES=1 adds a figure that takes a whole update more: the program on one CPU.
set -euo pipefail

image_only=false
[ "${1:-}" = --image-only ] && image_only=true && shift
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$build/tests/system/run
guest_timeout_s=${KPX_GUEST_TIMEOUT_S:-1500}

# The guest runs on QEMU's own emulation (TCG), which needs nothing of the machine but QEMU.
if ! command -v qemu-system-x86_64 > /dev/null; then
    echo "system test: skipped, no qemu-system-x86_64 here (Debian's package qemu-system-x86)"
    exit 77
fi
if ! qemu-system-x86_64 -accel help 2>/dev/null | grep -q '^tcg$'; then
    echo "system test: skipped, this machine's qemu-system-x86_64 has no TCG, its own emulation, which the guest runs on"
    exit 77
fi

# The guest is a Debian 12, and the package is built for the machine's own release.
if [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" != bookworm ]; then
    echo "system test: skipped, its guest is Debian 12 and this machine builds packages for another release"
    exit 77
fi

stage_start=$SECONDS
rm -rf "$work"
mkdir -p "$work/payload/out"
payload=$work/payload
# The guest's user writes the program's output there too.
chmod 0777 "$payload/out"

cpack --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
cpack --config "$build/CPackPortableConfig.cmake" -B "$work/package" > "$work/cpack-portable.log" 2>&1 || { cat "$work/cpack-portable.log"; exit 1; }
cp "$work"/package/kpx-tlk4-updater_*.deb "$work"/package/kpx-tlk4-updater-*.tar.gz "$payload/"

# It says itself what it lacks (77) or where it failed.
image=$("$here/build-image.sh" "$payload"/kpx-tlk4-updater_*.deb) || exit $?
echo "system test: guest image $image: $(cat "$image/ready")"
! $image_only || exit 0

. "$build/programs.sh"
cp "$gadget_controller" "$lockstep_client" "$payload/"
cp "$here/scenarios.sh" "$here/session.sh" "$here/../accessibility/screen_reader.py" "$payload/"
# The screens are read against the strings the program itself holds.
"$dump_strings" > "$payload/strings.tsv"
echo 'exec bash ./scenarios.sh' > "$payload/run.sh"
[ "${KPX_SYSTEM_FIGURES:-0}" = 1 ] && touch "$payload/more-figures"
"$make_update_file" "$payload/kpxtlk4__v105.bin" --version-text 1.05 --version-word 0x01050000 --seed 11 > /dev/null

echo "system test: booting the guest (QEMU, TCG, 2 CPUs; about 10 minutes, its console in $work/serial.log)"
boot_start=$SECONDS
serial=$work/serial.log
set +e
timeout --kill-after=10 "$guest_timeout_s" qemu-system-x86_64 -accel tcg -smp 2 -m 2048 \
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 quiet loglevel=3 systemd.show_status=0" \
    -drive "file=$image/root.img,format=raw,if=virtio,snapshot=on" \
    -virtfs "local,path=$payload,mount_tag=payload,security_model=none" \
    -nic none -display none -serial "file:$serial" -monitor none -no-reboot < /dev/null
qemu_status=$?
set -e

# The guest's account, and when the payload started (the boot's time).
account=$payload/out/account.log
tr -d '\r' < "$serial" | sed -n 's/^.*run-payload\[[0-9]*\]: \(guest: payload started\)/\1/p'
[ -f "$account" ] && cat "$account"

echo "system test: QEMU ran $((SECONDS - boot_start)) s (exit $qemu_status); serial log $serial"

for shot in "$payload"/out/*.xwd; do
    [ -e "$shot" ] || continue
    convert "xwd:$shot" "${shot%.xwd}.png" 2>/dev/null && rm -f "$shot"
done
echo "system test: screenshots and logs in $payload/out; the stage took $((SECONDS - stage_start)) s"

summary=$(grep -s -a -E '^system: [0-9]+ passed, [0-9]+ failed' "$account" | tail -n 1 | sed 's/^system: //')
if [ -z "$summary" ]; then
    echo "system test: the guest's account ($account) has no summary line: the scenarios did not run to their end; its console's last lines:"
    tr -d '\r' < "$serial" | tail -n 40
    exit 1
fi
echo "system test: scenarios: $summary"
[[ $summary == *" 0 failed" ]]
