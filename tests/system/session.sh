#!/bin/bash
# The seat's session in the guest, run by the user's login shell on tty1: an X server, and each
# command line that the test writes into the session's pipe, run in the background within this
# session, as a program started from the desktop is. The test's tools reach the X server as
# root: it lets in every local client.
dir=/run/kpx-session
Xvfb :0 -screen 0 1024x768x24 -nolisten tcp -ac > "$dir/xvfb.log" 2>&1 &
export DISPLAY=:0
while true; do
    while read -r line; do
        bash -c "$line" &
    done < "$dir/commands"
done
