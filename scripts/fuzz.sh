#!/usr/bin/env bash
# Sets up, builds the fuzz targets with clang and libFuzzer into build-fuzz/, and fuzzes each for
# FUZZ_SECONDS (default 60), then prints per target the inputs run, the inputs a second and the
# coverage reached (code edges of the program; the framework is not counted). New inputs are kept
# in build-fuzz/corpus/<target>/ and each run's log in build-fuzz/logs/<target>.log; an input that
# crashes, hangs or reads out of bounds is written to build-fuzz/crashes/<target>/ and makes the
# command fail. Copy such an input into tests/fuzz/regressions/<target>/ once it is fixed: ctest
# then replays it in every build. Targets named as arguments are fuzzed alone.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
all_targets=(update_file hid_input worker_answers)
targets=("${@:-${all_targets[@]}}")

for t in "${targets[@]}"; do
    if [[ ! " ${all_targets[*]} " == *" $t "* ]]; then
        echo "no fuzz target '$t': the targets are ${all_targets[*]}" >&2
        exit 2
    fi
done

scripts/setup.sh

# Only the fuzz targets: the suites are built and run by the test command.
scripts/build.sh fuzz
. build-fuzz/programs.sh

root=$PWD
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp
failed=0
summary=()
for t in "${targets[@]}"; do
    echo
    echo "=== fuzzing $t for ${seconds}s"
    mkdir -p "build-fuzz/corpus/$t" "build-fuzz/crashes/$t" build-fuzz/logs
    log=build-fuzz/logs/$t.log
    inputs=("$root/build-fuzz/corpus/$t" "$root/tests/fuzz/corpus/$t")
    [ -d "tests/fuzz/regressions/$t" ] && inputs+=("$root/tests/fuzz/regressions/$t")

    program_of_target=${t}_fuzz
    program=${!program_of_target}

    # A worker run may take seconds when its input leads it through a whole block; 60 s is a hang.
    # The whole log goes to the file; the progress lines and any fault to the terminal.
    set +e
    "$program" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$root/build-fuzz/crashes/$t/" "${inputs[@]}" 2>&1 \
        | tee "$log" | grep --line-buffered -E 'INITED|pulse|DONE|^fuzz:|ERROR|SUMMARY|written to'
    status=${PIPESTATUS[0]}
    set -e

    outcome="no fault found"
    if [ "$status" -ne 0 ]; then
        outcome="FAULT: its input is in build-fuzz/crashes/$t/"
        failed=1
    fi

    # libFuzzer's final statistics, and the coverage of its last status line.
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    summary+=("$(printf '%-16s %12s %10s %8s   %s' "$t" "${runs:-?}" "${rate:-?}" "${cov:-?}" "$outcome")")
done

echo
echo "=== fuzzing for ${seconds}s a target"
printf '%-16s %12s %10s %8s   %s\n' target executions exec/s cov outcome
printf '%s\n' "${summary[@]}"

exit $failed
