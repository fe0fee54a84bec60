#!/usr/bin/env bash
# Installs what building, running and testing the updater needs on Debian 12 or 13, and nothing
# when everything is there already. Safe to run again. The release is read from /etc/os-release.
#
#   setup.sh                   installs what is missing
#   setup.sh --list [RELEASE]  prints the packages for this release, or for the one named
#                              (bookworm or trixie), one a line, and installs nothing
set -euo pipefail

release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
list_only=0
if [ "${1:-}" = --list ]; then
    list_only=1
    release=${2:-$release}
fi

packages=(
    # build; the screen readers' role and state numbers come from at-spi2-core's header
    cmake ninja-build g++ pkg-config juce-modules-source libudev-dev libfontconfig-dev libsystemd-dev libx11-dev zlib1g-dev
    libatspi2.0-dev
    # tests; logind's lock against sleep is tested on a private bus (dbus-daemon) with
    # python3-dbusmock's logind
    googletest libgtest-dev umockdev libumockdev-dev xvfb xdotool x11-utils imagemagick dbus-daemon python3-dbusmock
    # the accessibility bus with its registry, Debian's AT-SPI client, which reads the program as a
    # screen reader does, and Debian's screen reader, whose speech the tests read from its log
    at-spi2-core python3-pyatspi orca
    # the Debian package and its checkers
    dpkg-dev lintian appstream desktop-file-utils
    # the system test: a Debian 12 guest built with mmdebstrap, booted under QEMU, where the
    # package meets the kernel's own USB and HID stack
    qemu-system-x86 mmdebstrap
    # fuzzing (scripts/fuzz.sh): the release's clang with libFuzzer and its sanitizer runtimes
    clang libclang-rt-dev
    # sans-serif faces with a bold weight for every language of the program: Latin and
    # Cyrillic; Simplified and Traditional Chinese, Japanese and Korean, each in its own glyph
    # forms (font collections, which the program makes known to JUCE itself)
    fonts-dejavu-core fonts-noto-cjk
)

# What differs between the releases.
case $release in
    bookworm)
        # The source's format check: the house formats with Debian 12's clang-format, 14.
        packages+=(clang-format)
        ;;
    trixie)
        # Debian 13's clang-format (19) lays the same source out differently: the format check is
        # left to Debian 12, and no other formatter is installed here to be used by mistake.
        ;;
    *)
        echo "setup.sh: Debian 12 (bookworm) or 13 (trixie) expected, /etc/os-release says '$release'" >&2
        exit 1
        ;;
esac

if [ $list_only -eq 1 ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The controller's hidraw node is root's alone by default: this rule gives it to the user at the
# seat. udev rereads its rules only where it runs (not in a container or chroot).
rule="$(dirname "$0")/../packaging/70-kpx-tlk4.rules"
installed=/etc/udev/rules.d/70-kpx-tlk4.rules
if ! cmp -s "$rule" "$installed"; then
    echo "Installing the udev rule for the KPX-TLK4: $installed"
    "${sudo[@]}" install -D -m 0644 "$rule" "$installed"
    if "${sudo[@]}" udevadm control --reload-rules 2>/dev/null; then
        "${sudo[@]}" udevadm trigger --subsystem-match=hidraw || true
    fi
fi
