#!/usr/bin/env bash
# Sets up, builds and prints the updater's figures on this machine, one a line as name: value:
# a full update against the simulated controller answering at once and after 1 ms per report
# (the pace of a full-speed USB interrupt endpoint), each beside the least an exchange takes on
# this machine, measured in the same run; then the real program in a window: start-up to its
# first painted window (the median of several starts), CPU use while it sits on the language and
# confirmation screens, and its peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh >&2
scripts/build.sh >&2
. build/programs.sh

echo "# full update, simulator answering at once; medians of 5 rounds"
"$bench_update"
echo "# full update, simulator answering 1 ms after each request; medians of 3 rounds"
"$bench_update" --answer-delay-ms 1 --rounds 3

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp "$ZIRIDU4VozediZedozor" "$home/"
"$make_update_file" "$home/kpxtlk4__v105.bin" --version-text 1.05 --version-word 0x01050000

echo "# the program in a window, with a simulated controller"
tests/support/run-on-xvfb.sh tools/measure-window.sh "$home" "$simulate_controller" "$first_paint"
