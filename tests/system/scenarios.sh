#!/bin/bash
# The system test's scenarios, run as root in the booted guest from the host's share (the working
# folder): the package installed with apt, a KPX-TLK4 as a USB gadget on dummy_hcd answered by
# gadget-controller through /dev/hidg0, and the program run by the seat's user in the active
# session on tty1, on that session's X server and session bus, started as its menu entry says.
# Each scenario is judged by what the device received (gadget-controller's account of each
# binding) and what the screen reads: its text and buttons as the window's accessibility tree
# gives them to the suite's AT-SPI client (screen_reader.py, run as the seat's user on the
# session's bus), against the program's own strings (strings.tsv, which dump-strings printed).
# xdotool clicks each button in the middle of the place that tree gives it, found by its caption.
# The screenshots in out/ show the same screens. The guest's own evidence is printed as it is
# found. Ends with the summary line.
set -u
export DISPLAY=:0
out=$PWD/out
mkdir -p "$out"
# The account goes to the console and whole into the share, for the host to print.
exec > >(tee "$out/account.log") 2>&1
session=/run/kpx-session
gadget=/sys/kernel/config/usb_gadget/kpx
passed=0
failed=0

say() { echo "system: $*"; }
check()
{
    local what=$1
    shift
    if "$@"; then
        say "  ok: $what"
    else
        say "  FAILED: $what"
        failed_now=1
    fi
}
scenario_start()
{
    scenario=$1
    failed_now=0
    started=$SECONDS
    say "--- $scenario"
}
scenario_end()
{
    say "--- $scenario: $([ $failed_now = 0 ] && echo passed || echo FAILED) in $((SECONDS - started)) s"
    if [ $failed_now = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    stop_device
    # A program left behind by a failed scenario would take the next start for a second copy.
    if [ -f $session/program.pid ] && ! program_ended; then
        kill -KILL "$(cat $session/program.pid)" 2>/dev/null
        wait_for 10 program_ended
    fi
}

# Waits up to $1 seconds for a command to succeed.
wait_for()
{
    local limit=$1
    shift
    local until=$((SECONDS + limit))
    while ! "$@" 2>/dev/null; do
        [ $SECONDS -lt $until ] || return 1
        sleep 0.2
    done
}

#------------------------------------------------------------------------------
# The controller: a configfs HID gadget of the KPX-TLK4's identity, 64-byte reports both ways.
make_gadget()
{
    modprobe dummy_hcd && modprobe libcomposite && modprobe usb_f_hid || return 1
    mkdir -p $gadget/strings/0x409 $gadget/functions/hid.usb0 $gadget/configs/c.1
    echo 0x2b73 > $gadget/idVendor
    echo 0x004c > $gadget/idProduct
    echo 0x0100 > $gadget/bcdDevice
    echo KPX > $gadget/strings/0x409/manufacturer
    echo KPX-TLK4 > $gadget/strings/0x409/product
    echo 0 > $gadget/functions/hid.usb0/protocol
    echo 0 > $gadget/functions/hid.usb0/subclass
    echo 64 > $gadget/functions/hid.usb0/report_length
    # Vendor page; 64 bytes in, 64 bytes out; no report ID.
    printf '\x06\x00\xff\x09\x01\xa1\x01\x09\x02\x15\x00\x26\xff\x00\x75\x08\x95\x40\x81\x02\x09\x03\x15\x00\x26\xff\x00\x75\x08\x95\x40\x91\x02\xc0' \
        > $gadget/functions/hid.usb0/report_desc
    ln -s $gadget/functions/hid.usb0 $gadget/configs/c.1/
    udc=$(ls /sys/class/udc | head -n 1)
    [ -n "$udc" ]
}
plug_in() { echo "$udc" > $gadget/UDC; }
unplug() { echo "" > $gadget/UDC; }
node() { ls /dev/hidraw* 2>/dev/null | head -n 1; }
node_is_there() { [ -n "$(node)" ]; }
# udev's uaccess tag hands the node to the seat's user by an ACL, a moment after it appears.
seat_user_has_node() { getfacl -p "$(node)" 2>/dev/null | grep -q '^user:kpx:rw-'; }

# gadget-controller in the background, its account in out/device-<scenario>.log.
start_device()
{
    device_log=$out/device-$scenario_tag.log
    ./gadget-controller --gadget $gadget --expect "$update_file" "$@" > "$device_log" 2>&1 &
    device_pid=$!
}
stop_device()
{
    [ -n "${device_pid:-}" ] || return 0
    kill -TERM "$device_pid" 2>/dev/null
    wait "$device_pid" 2>/dev/null
    device_pid=
    [ -z "$(cat $gadget/UDC)" ] || unplug
    sed 's/^/system:   device: /' "$device_log"
}
device_said() { grep -q -- "$1" "$device_log"; }

#------------------------------------------------------------------------------
# The window as the seat's user sees it, read through its accessibility tree.
caption() { awk -F'\t' -v id="$1" '$1 == id && $2 == "en" { print $3 }' strings.tsv; }
title=$(caption STR_0000)
ok=$(caption STR_0001)
start=$(caption STR_0002)
close=$(caption STR_0004)
reader() { runuser -u kpx -- env DISPLAY=:0 DBUS_SESSION_BUS_ADDRESS="$(cat $session/bus)" /usr/bin/python3 ./screen_reader.py "$@"; }

# Waits up to $1 s until the window reads as the screen named $2 (details after it: the
# confirmation's two versions), by the program's English strings; its text and its buttons with
# their places go to the account, or what it read instead.
screen_reads()
{
    local within=$1
    shift
    reader shows "$within" en strings.tsv "$@" > "$out/screen.log" 2>&1
    local status=$?
    # Less the client library's complaint that the program keeps no cache of its objects for it.
    grep -v -e '^reader script: done$' -e '^$' -e 'dbind-WARNING' "$out/screen.log" | sed 's/^/system:     /'
    return $status
}

# Clicks the button with this caption in the middle of the place the tree gives it, once it shows.
click_button()
{
    local at
    at=$(reader where "$1" 20 2> "$out/where.log" | grep -E '^-?[0-9]+ -?[0-9]+$')
    if [ -z "$at" ]; then
        say "  FAILED: no button \"$1\" to click: $(tr '\n' ' ' < "$out/where.log")"
        failed_now=1
        return 1
    fi
    xdotool mousemove $at click 1
}

#------------------------------------------------------------------------------
# The program in the seat's session, by the desktop entry's command, from the user's home.
run_in_session() { echo "$1" > $session/commands; }
start_program()
{
    rm -f $session/program.exit $session/program.pid
    local exec=${1:-$(sed -n 's/^Exec=//p' /usr/share/applications/kpx-tlk4-updater.desktop)}
    program_log=$out/program-$scenario_tag.log
    run_in_session "cd && { $exec > $program_log 2>&1 & echo \$! > $session/program.pid; wait \$!; echo \$? > $session/program.exit; }"
    local from=$SECONDS
    window=
    # xdotool's search ends with BadWindow when a window goes while it walks the tree, as JUCE's
    # own short-lived windows at start do: the search is made again until the 90 s are up.
    local left
    while [ -z "$window" ]; do
        left=$((90 - (SECONDS - from)))
        [ $left -gt 0 ] || break
        window=$(timeout $left xdotool search --sync --onlyvisible --name "^$title\$" 2> "$out/xdotool.log" | head -n 1)
        [ -n "$window" ] || sleep 0.2
    done
    if [ -z "$window" ]; then
        { echo "no window called \"$title\" within 90 s"; cat "$out/xdotool.log"; xwininfo -root -tree | head -n 20
          program_processes | xargs -r ps -o pid,args -p; cat "$program_log"; } 2>&1 | sed 's/^/system:   no window: /'
        return 1
    fi
    say "  the window showed $((SECONDS - from)) s after the start"
}
screenshot() { xwd -root -silent > "$out/$scenario_tag-$1.xwd"; }
program_ended() { [ -f $session/program.exit ]; }
# The processes that run the program's file, by the file the kernel runs: their command lines
# name the link on the PATH they were started by.
program_processes()
{
    local exe
    for exe in /proc/[0-9]*/exe; do
        if [[ $(readlink "$exe" 2>/dev/null) == */ZIRIDU4VozediZedozor ]]; then
            exe=${exe#/proc/}
            echo "${exe%/exe}"
        fi
    done
}
program_ended_with_0()
{
    wait_for "${1:-15}" program_ended && [ "$(cat $session/program.exit)" = 0 ] && [ -z "$(program_processes)" ]
}
stderr_names() { grep -q -- "$1" "$program_log"; }
# The program has taken the controller: it holds the controller's node open.
program_holds_node()
{
    local p
    for p in $(program_processes); do
        ls -l /proc/"$p"/fd 2>/dev/null | grep -q -- "-> $(node)\$" && return 0
    done
    return 1
}
program_lock_listed() { systemd-inhibit --list --no-pager 2>/dev/null | grep -q ZIRIDU4VozediZedozor; }
no_program_lock_listed() { ! program_lock_listed; }

# A controller at the file's version, with a fault at a given request, plugged in; the program
# started and taken through OK and Start, so that the firmware starts going in.
start_writing_with()
{
    start_device --device-version 1.05 --fault "$1"
    plug_in
    wait_for 60 node_is_there && udevadm settle
    check "the program's window shows" start_program
    check "the language screen reads" screen_reads 30 language
    click_button "$ok"
    check "the confirmation reads the controller's version and the file's" screen_reads 30 confirmation 1.05 1.05
    click_button "$start"
}

#------------------------------------------------------------------------------
say "guest: $(uname -r), $(nproc) CPUs"
say "--- installing the package"
cp kpx-tlk4-updater_*.deb /tmp/
apt-get install -y -q /tmp/kpx-tlk4-updater_*.deb > "$out/apt.log" 2>&1 || { cat "$out/apt.log"; say "0 passed, 1 failed"; exit 1; }
# The update file goes where the installed manual page tells the user to put it.
folder=$(zcat /usr/share/man/man1/kpx-tlk4-updater.1.gz | sed -n 's/^\.IR \(\/[^ ]*\)\/kpxtlk4__v NNN \.bin$/\1/p')
update_file=$folder/kpxtlk4__v105.bin
cp kpxtlk4__v105.bin "$update_file"
say "  the manual page's folder for the update file: $folder; it holds: $(ls "$folder" | paste -sd ' ' -)"

say "--- the seat's session"
mkdir -p $session
mkfifo $session/commands
cp session.sh $session/session
chown -R kpx:kpx $session
chmod 0644 $session/session
seat_user_logged_in() { loginctl list-sessions --no-legend | grep -q " kpx "; }
session_missing=
wait_for 60 xdpyinfo -display :0 > /dev/null || session_missing+=" the X server on :0 ($(cat $session/xvfb.log 2>/dev/null));"
wait_for 30 seat_user_logged_in || session_missing+=" the seat's user's login;"
wait_for 30 test -s $session/bus || session_missing+=" the session bus;"
if [ -z "$session_missing" ]; then
    sid=$(loginctl list-sessions --no-legend | awk '$3 == "kpx" { print $1; exit }')
    say "  $(loginctl show-session "$sid" -p Name -p Seat -p TTY -p Active -p Remote | paste -sd ' ' -); session bus $(cat $session/bus)"
else
    say "  the seat's session lacks:$session_missing"
    { ls -la $session; loginctl list-sessions; ps -ef | grep -v '\['
      for p in $(pgrep -u kpx bash); do readlink /proc/$p/ns/mnt /proc/self/ns/mnt; ls -la /proc/$p/root/run/; cat /proc/$p/root/home/kpx/.bash_profile; ls -la /proc/$p/fd; done; } 2>&1 | sed 's/^/system:   /' 
    say "0 passed, 1 failed"
    exit 1
fi

# The reader finds the program on the accessibility bus: switched on as a screen reader does,
# whose registry then runs before any program starts.
if ! { reader enable && reader registry; } > "$out/reader.log" 2>&1; then
    say "  accessibility could not be switched on in the session, or its registry started: $(cat "$out/reader.log")"
    say "0 passed, 1 failed"
    exit 1
fi

if ! make_gadget; then
    say "  no USB gadget: modules loaded: $(lsmod | awk '$1 ~ /^(dummy_hcd|libcomposite|usb_f_hid)$/ { print $1 }' | paste -sd ' ' -) (of dummy_hcd libcomposite usb_f_hid); device controllers: $(ls /sys/class/udc | paste -sd ' ' -)"
    say "0 passed, 1 failed"
    exit 1
fi
say "  USB device controller: $udc"

#------------------------------------------------------------------------------
scenario_start "a whole update, and the controller back after its reboot as a new node"
scenario_tag=update
start_device --device-version 1.00 --after-finish 1.05 --requests-out "$out/requests.bin"
plug_in
wait_for 60 node_is_there
first_node=$(node)
udevadm settle
first_device=$(lsusb -d 2b73: | cut -d: -f1)
say "  lsusb: $(lsusb -d 2b73:)"
say "  getfacl $first_node: $(getfacl -p "$first_node" 2>/dev/null | grep -v '^#' | paste -sd ' ' -)"
check "the seat's user has the node by an ACL of the rule's uaccess tag" seat_user_has_node
check "the program's window shows" start_program
check "the language screen reads" screen_reads 30 language
screenshot 1-language
click_button "$ok"
check "the controller was asked its version" wait_for 30 device_said "first version"
check "the confirmation reads the controller's version, 1.00, and the file's, 1.05" screen_reads 30 confirmation 1.00 1.05
# The program asks logind as the versions show, so that polkitd, started on its first use after
# boot, has started by Start; a grant that comes meanwhile is let go. The user reads for as long
# as the program would wait at Start, and no lock of the program's is listed meanwhile.
say "  polkitd as the confirmation shows: $(pgrep -x polkitd > /dev/null && echo running || echo not running)"
lock_on_confirmation=no
reading_until=$((SECONDS + 10))
while [ $SECONDS -lt $reading_until ]; do
    program_lock_listed && lock_on_confirmation=yes
    sleep 0.2
done
say "  polkitd after 10 s on the confirmation screen: $(pgrep -x polkitd > /dev/null && echo running || echo not running)"
check "no lock of the program's is listed on the confirmation screen" [ $lock_on_confirmation = no ]
screenshot 2-confirm
# Timed from the click itself, after the reader has found the button.
click_button "$start"
start_click=$(date +%s.%N)
# A listing takes a while in the guest: the first that shows the lock is timed where it began,
# and where it ended.
since_start() { awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $start_click }"; }
listing_until=$((SECONDS + 15))
while [ $SECONDS -lt $listing_until ]; do
    listing_began=$(since_start)
    if program_lock_listed; then
        say "  the lock was listed after Start: by the listing begun $listing_began s after it, done $(since_start) s after it"
        systemd-inhibit --list --no-pager | sed 's/^/system:   inhibit: /'
        break
    fi
done
check "firmware goes in" wait_for 30 device_said "first data"
check "the writing notice reads" screen_reads 30 writing
check "systemd-inhibit --list shows the program's block lock during the write" program_lock_listed
screenshot 3-writing
check "the update came to its end and the controller rebooted" wait_for 300 device_said "binding 1, .* rebooted"
came_back() { [ -n "$(lsusb -d 2b73:)" ] && [ "$(lsusb -d 2b73: | cut -d: -f1)" != "$first_device" ] && node_is_there; }
check "the controller came back as a new USB device with a new node" wait_for 60 came_back
udevadm settle
say "  after the reboot: $(lsusb -d 2b73:), $(lsusb -v -d 2b73: 2>/dev/null | grep bcdDevice | xargs), node $(node) (before: $first_node)"
check "it came back with the new version as bcdDevice" sh -c "lsusb -v -d 2b73: 2>/dev/null | grep -q 'bcdDevice *1.05'"
check "every block the device accepted equals the update file" device_said "binding 1, .* 15 blocks accepted, each equal to"
check "the completion reads" screen_reads 30 completion
screenshot 4-complete
check "the lock is gone once the update ended" wait_for 5 no_program_lock_listed
click_button "$ok"
check "OK quits with 0, nothing left running" program_ended_with_0
program_wall=$(sed -n 's/^gadget-controller: binding 1, .*preparation to last request \([0-9.]*\) s$/\1/p' "$device_log")

# The least client on the same node, same gadget, same boot: the update's requests in lockstep.
lockstep_node=$(node)
./lockstep-client "$lockstep_node" "$out/requests.bin" | sed 's/^/system:   /'
stop_device
lockstep_wall=$(sed -n 's/^gadget-controller: binding 2, .*preparation to last request \([0-9.]*\) s$/\1/p' "$device_log")
scenario_end
say "  figures: program_update_s: $program_wall  lockstep_client_s: $lockstep_wall  ratio: $(awk "BEGIN { if ($lockstep_wall > 0) printf \"%.3f\", $program_wall / $lockstep_wall }")"

#------------------------------------------------------------------------------
scenario_start "the controller unplugged while the firmware goes in"
scenario_tag=unplugged
start_writing_with data:300:removal
check "the device left the bus in the middle of a block" wait_for 120 device_said "binding 1, .* unplugged"
check "the recovery steps read" screen_reads 30 recovery
screenshot removed
check "the node is gone" sh -c "! ls /dev/hidraw* 2>/dev/null"
click_button "$close"
check "Close quits with 0, nothing hangs" program_ended_with_0
check "no lock is left" no_program_lock_listed
scenario_end

#------------------------------------------------------------------------------
scenario_start "the controller stops reading while the firmware goes in"
scenario_tag=stalled
start_writing_with data:300:stops-reading
wait_for 60 device_said "first data"
stall_seen=$SECONDS
check "the recovery steps read once the program's own bound has run out" screen_reads 40 recovery
say "  the recovery steps read $((SECONDS - stall_seen)) s after the writing began"
screenshot error
click_button "$close"
close_click=$SECONDS
check "Close quits with 0 within 15 s" program_ended_with_0 15
say "  Close to the program's end: $((SECONDS - close_click)) s"
scenario_end

#------------------------------------------------------------------------------
scenario_start "the controller plugged in after the program started"
scenario_tag=late
start_device --device-version 1.05
check "the program's window shows" start_program
check "the language screen reads" screen_reads 30 language
plug_in
wait_for 60 node_is_there && udevadm settle
check "the seat's user has the node of the controller that came later" wait_for 10 seat_user_has_node
check "the program took it: it holds its node open" wait_for 10 program_holds_node
click_button "$ok"
check "the controller that came later is asked its version" wait_for 30 device_said "first version"
check "the confirmation reads the controller's version and the file's" screen_reads 30 confirmation 1.05 1.05
screenshot confirm
click_button "$close"
check "Close on the confirmation reboots the controller once" wait_for 10 device_said "binding 1, .* rebooted: .*reboot 1"
check "the program quits with 0" program_ended_with_0
scenario_end

#------------------------------------------------------------------------------
scenario_start "the package's rule removed"
scenario_tag=norule
mv /usr/lib/udev/rules.d/70-kpx-tlk4.rules /root/
udevadm control --reload-rules
start_device --device-version 1.05
plug_in
wait_for 60 node_is_there && udevadm settle
say "  getfacl $(node): $(getfacl -p "$(node)" 2>/dev/null | grep -v '^#' | paste -sd ' ' -)"
check "the node is root's alone" sh -c "! getfacl -p $(node) | grep -q '^user:kpx'"
check "the program's window shows" start_program
check "the language screen reads" screen_reads 30 language
click_button "$ok"
check "the screen of no controller reads, with its identifier" screen_reads 30 not-connected
screenshot no-access
check "the standard error stream names the node" stderr_names "$(node)"
check "and the rule" stderr_names "70-kpx-tlk4.rules"
sed 's/^/system:   stderr: /' "$program_log"
click_button "$close"
check "Close on the screen of no controller quits with 0" program_ended_with_0
mv /root/70-kpx-tlk4.rules /usr/lib/udev/rules.d/
udevadm control --reload-rules
scenario_end

#------------------------------------------------------------------------------
scenario_start "the portable folder, unpacked in the user's home"
scenario_tag=portable
portable=$(basename kpx-tlk4-updater-*.tar.gz .tar.gz)
rm "$update_file"
run_in_session "cd && tar xzf $PWD/$portable.tar.gz && cp $PWD/kpxtlk4__v105.bin $portable/ && touch $portable/unpacked"
wait_for 30 test -e "/home/kpx/$portable/unpacked"
say "  unpacked: $(ls "/home/kpx/$portable" | paste -sd ' ' -)"
update_file=/home/kpx/$portable/kpxtlk4__v105.bin
start_device --device-version 1.05
plug_in
wait_for 60 node_is_there && udevadm settle
check "the program's window shows" start_program "cd ~/$portable && ./ZIRIDU4VozediZedozor"
check "the language screen reads" screen_reads 30 language
click_button "$ok"
# With no update file where the package put it, the controller is asked its version only when
# the file beside the program was found: a file not found ends on E01 after the mode query.
check "the file beside the program was found: the controller was asked its version" wait_for 30 device_said "first version"
check "the confirmation reads the controller's version and the file's" screen_reads 30 confirmation 1.05 1.05
screenshot confirm
click_button "$close"
check "Close reboots the controller once" wait_for 10 device_said "binding 1, .* rebooted: .*reboot 1"
check "the program quits with 0" program_ended_with_0
scenario_end

#------------------------------------------------------------------------------
# Only when asked for (KPX_SYSTEM_FIGURES=1 on the host), as it takes a whole update more:
# the whole update again with the program on one CPU: an exchange that hands the report from
# thread to thread pays for each hand-off across the guest's CPUs, a lockstep loop for none.
if [ -e more-figures ]; then
scenario_tag=one-cpu
say "--- figure: the whole update with the program on one CPU"
cp kpxtlk4__v105.bin /usr/lib/kpx-tlk4-updater/
update_file=/usr/lib/kpx-tlk4-updater/kpxtlk4__v105.bin
start_device --device-version 1.00
plug_in
wait_for 60 node_is_there && udevadm settle
if start_program "taskset -c 0 kpx-tlk4-updater" && screen_reads 30 language; then
    click_button "$ok"
    screen_reads 30 confirmation 1.00 1.05 && click_button "$start"
    wait_for 300 device_said "binding 1, .* rebooted" && screen_reads 30 completion && click_button "$ok"
    wait_for 15 program_ended
fi
stop_device
one_cpu_wall=$(sed -n 's/^gadget-controller: binding 1, .*preparation to last request \([0-9.]*\) s$/\1/p' "$device_log")
say "  figures: program_update_one_cpu_s: $one_cpu_wall  lockstep_client_s: $lockstep_wall  ratio: $(awk "BEGIN { if ($lockstep_wall > 0) printf \"%.3f\", $one_cpu_wall / $lockstep_wall }")"
fi

# Polkit's answer to the seat's user, now that it has run once.
run_in_session "{ time systemd-inhibit --what=sleep:shutdown:idle --mode=block true; } 2> $out/inhibit-time.log"
wait_for 30 grep -q real "$out/inhibit-time.log"
say "a lock taken by the seat's user after the scenarios: $(grep real "$out/inhibit-time.log" | xargs)"

say "$passed passed, $failed failed"
