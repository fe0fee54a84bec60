#!/usr/bin/env bash
# The start-up timer on a small X client that shows a window titled so and goes again after 2 s:
# it prints a time within the window's life and ends with the client; a program that shows no
# window fails. Run on an X server of its own (tests/support/run-on-xvfb.sh).
set -euo pipefail
first_paint=$1
title="first-paint test"

seconds=$("$first_paint" "$title" xmessage -title "$title" -timeout 2 "a window to time")
if ! awk -v s="$seconds" 'BEGIN { exit !(s > 0 && s < 2) }'; then
    echo "not a time within the window's life: '$seconds'" >&2
    exit 1
fi

if "$first_paint" "$title" xmessage -title "another title" -timeout 1 "a window of another title" >/dev/null; then
    echo "a window of another title was taken" >&2
    exit 1
fi

if "$first_paint" "$title" true >/dev/null; then
    echo "a program without a window passed" >&2
    exit 1
fi
