#!/usr/bin/env bash
# Sets up, builds and prints the updater's figures on this machine, one a line as name: value:
# a full update against the simulated controller answering at once and after 1 ms per report
# (the pace of a full-speed USB interrupt endpoint), each beside the least an exchange takes on
# this machine, measured in the same run; then the real program in a window: start-up to its
# first painted window (the median of several starts), CPU use while it sits on the language and
# confirmation screens, and its peak memory.
#
# BUILD_DIR names the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
scripts/setup.sh >&2
scripts/build.sh "$build" >&2

bench=$(echo "$build"/tools/bench-update_artefacts/*/bench-update)
echo "# full update, simulator answering at once; medians of 5 rounds"
"$bench"
echo "# full update, simulator answering 1 ms after each request; medians of 3 rounds"
"$bench" --answer-delay-ms 1 --rounds 3

app=$(echo "$build"/app/ZIRIDU4VozediZedozor_artefacts/*/ZIRIDU4VozediZedozor)
maker=$(echo "$build"/tools/make-update-file_artefacts/*/make-update-file)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp "$app" "$home/"
"$maker" "$home/kpxtlk4__v105.bin" --version-text 1.05 --version-word 0x01050000

cat > "$home/measure.sh" <<'MEASURE'
#!/usr/bin/env bash
set -euo pipefail
home=$1
simulator=$2
first_paint=$3
program=$home/ZIRIDU4VozediZedozor
starts=5
# Nanoseconds on a CPU over all the program's threads: the clock ticks of /proc/PID/stat come
# 100 a second, a step of 0.2 % of a core in 5 s, as large as the figures of an idle screen.
cpu_ns_of() { cat "/proc/$1/task/"*/schedstat | awk '{ ns += $1 } END { printf "%.0f", ns }'; }
idle_cpu() {   # percent of one core over 5 s
    local a b; a=$(cpu_ns_of "$1"); sleep 5; b=$(cpu_ns_of "$1")
    awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (b - a) * 100 / 1e9 / 5 }'
}

# Starts the program with a simulated controller, timed from the start to its first painted
# window by the X server's own events; sets seconds, runner (the timer) and pid (the program).
start_program() {
    exec 3< <(exec "$first_paint" "Updater Program" umockdev-wrapper "$simulator" "$program")
    runner=$!
    if ! read -r -t 70 seconds <&3; then
        echo "the program showed no window; it ends at once while another copy of it runs" >&2
        exit 1
    fi
    exec 3<&-
    pid=$(pgrep -f "^$program")
}

times=()
for _ in $(seq $((starts - 1))); do
    start_program
    times+=("$seconds")
    kill -TERM "$pid"
    wait "$runner"
done
start_program
times+=("$seconds")
echo "startup_to_window_s: $(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"

window=$(xdotool search --onlyvisible --name "^Updater Program$" | head -1)
sleep 1
echo "idle_cpu_language_screen_percent: $(idle_cpu "$pid")"
xdotool mousemove --window "$window" 334 96 click 1
sleep 2
echo "idle_cpu_confirmation_screen_percent: $(idle_cpu "$pid")"
echo "peak_memory_kib: $(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")"
xdotool mousemove --window "$window" 224 96 click 1
wait "$runner"
MEASURE
chmod +x "$home/measure.sh"
echo "# the program in a window, with a simulated controller"
tests/support/run-on-xvfb.sh "$home/measure.sh" "$home" "$build/tools/simulator/simulate-controller" "$build/tools/first-paint"
