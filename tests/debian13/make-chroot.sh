#!/usr/bin/env bash
# Makes the Debian 13 (trixie) root that the Debian 13 stage builds and tests in, once per machine:
# a minimal trixie from this machine's own apt sources (its mirror, the suites named trixie), with
# what scripts/setup.sh installs on Debian 13, and Orca for the screen-reader suites. It is kept
# outside the work tree, under a key made of all that goes into it, and made again only when that
# changes.
#
#   make-chroot.sh     → prints the folder of the root; exit 77 when it cannot be made here
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${KPX_TRIXIE_CACHE:-/var/tmp/kpx-tlk4-trixie}

if ! command -v mmdebstrap > /dev/null; then
    echo "mmdebstrap is not installed" >&2
    exit 77
fi

# What the README's set-up installs there, Orca (Debian 13's, 48) for the screen-reader suites,
# and procps, whose pgrep and pkill the end-to-end suites use to end a program.
packages=$( ("$here/../../scripts/setup.sh" --list trixie; echo orca; echo procps) | sort -u | paste -sd, -)

# This machine's sources, their suites moved to trixie: the same mirror, its security suite too.
sources_dir=$(mktemp -d)
trap 'rm -rf "$sources_dir"' EXIT
trixie_sources=()
for s in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
    [ -s "$s" ] || continue
    copy=$sources_dir/${#trixie_sources[@]}.${s##*.}
    sed 's/\bbookworm\b/trixie/g' "$s" > "$copy"
    trixie_sources+=("$copy")
done

aptopts=()
# The machine's apt options (its proxies, its checks), but none that runs commands on the host.
for o in $(grep -L -i invoke /etc/apt/apt.conf.d/*); do
    aptopts+=(--aptopt="$o")
done

key=$( (echo "$packages"; cat "$0" "${trixie_sources[@]}" "${aptopts[@]#--aptopt=}") | sha256sum | cut -c1-16)
root=$cache/$key

if [ -f "$root.ready" ]; then
    echo "$root"
    exit 0
fi

echo "Making the Debian 13 root $root (ten minutes or more; mmdebstrap's account: $root.log)" >&2
start=$SECONDS
mkdir -p "$cache"
rm -rf "$root"
if ! mmdebstrap --variant=minbase --include="$packages" "${aptopts[@]}" \
        --customize-hook='chroot "$1" apt-get clean' \
        trixie "$root" "${trixie_sources[@]}" > "$root.log" 2>&1; then
    tail -n 30 "$root.log" >&2
    rm -rf "$root"
    exit 77
fi

# Other keys are older roots: only one is kept.
find "$cache" -mindepth 1 -maxdepth 1 ! -name "$key" ! -name "$key.*" -exec rm -rf {} +

echo "made in $((SECONDS - start)) s, $(du -sh "$root" | cut -f1)" > "$root.ready"
cat "$root.ready" >&2
echo "$root"
