#!/usr/bin/env bash
# The real program in a window on the display it is given (scripts/bench.sh runs it on Xvfb):
# start-up to its first painted window, the median of several starts; CPU use while it sits on
# the language and confirmation screens; and its peak memory.
#
#   measure-window.sh HOME SIMULATOR FIRST_PAINT
#     HOME         a folder with the program and an update file beside it
#     SIMULATOR    simulate-controller, which fakes the controller under umockdev-wrapper
#     FIRST_PAINT  first-paint, which times a command to its first painted window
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
