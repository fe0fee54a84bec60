#!/usr/bin/env bash
# The try-out's wrapper: it starts the program it is given, by path or by a name on the PATH as
# the installed command is typed, with the controller plugged in, and ends with the program's
# own exit status; a program that cannot be started is named.
set -euo pipefail
simulate=$1

expect_status() {
    local want=$1; shift
    local got=0
    umockdev-wrapper "$simulate" "$@" 2>"$log" || got=$?
    if [ "$got" != "$want" ]; then
        echo "'$*' ended with $got, not $want:" >&2
        cat "$log" >&2
        exit 1
    fi
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT

expect_status 0 true
expect_status 0 "$(command -v true)"
expect_status 3 sh -c 'exit 3'
grep -q "requests received" "$log" || { echo "no account of the requests after the program ended" >&2; exit 1; }

expect_status 1 no-such-program-anywhere
grep -q "cannot start no-such-program-anywhere" "$log" || { echo "the program that could not start is not named" >&2; exit 1; }
