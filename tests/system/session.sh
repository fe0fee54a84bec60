#!/bin/bash
# The seat's session in the guest, run by the user's login shell on tty1: a session bus (on which
# at-spi2-core's bus launcher starts the accessibility bus on demand, as on a desktop), an X
# server, and each command line that the test writes into the session's pipe, run in the
# background within this session, as a program started from the desktop is. The test's tools
# reach the X server as root: it lets in every local client; they reach the session bus as the
# seat's user, by the address left in the session's folder.
dir=/run/kpx-session
if [ -z "${KPX_SESSION_BUS:-}" ]; then
    # The launcher keeps accessibility switched on or off in the desktop settings: in memory here.
    exec env KPX_SESSION_BUS=1 GSETTINGS_BACKEND=memory dbus-run-session -- bash "$0"
fi
echo "$DBUS_SESSION_BUS_ADDRESS" > "$dir/bus"
Xvfb :0 -screen 0 1024x768x24 -nolisten tcp -ac > "$dir/xvfb.log" 2>&1 &
export DISPLAY=:0
while true; do
    while read -r line; do
        bash -c "$line" &
    done < "$dir/commands"
done
