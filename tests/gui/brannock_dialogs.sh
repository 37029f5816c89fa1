#!/usr/bin/env bash
# Runs brannock_dialogs.py on a screen of its own, under a small window manager where one is
# installed, with an accessibility bus of its own.
# Usage: brannock_dialogs.sh <brannock program>
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"
for tool in Xvfb xdotool xwd dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
launcher=$(accessibility_bus_launcher) || { echo "no at-spi-bus-launcher"; exit 77; }
/usr/bin/python3 -c 'import gi, PIL; gi.require_version("Atspi", "2.0")' 2>/dev/null || { echo "no Atspi or PIL"; exit 77; }
own_session_bus "$@"
unset NO_AT_BRIDGE

work=$(mktemp -d)
own_screen 1280x1024
if command -v openbox >/dev/null; then
  openbox --sm-disable >"$work/wm.txt" 2>&1 &
  at_exit "stop_job $!"
  wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
    fail "openbox did not start: $(cat "$work/wm.txt")"
fi
start_accessibility_bus "$launcher" || fail "the accessibility bus did not start"
timeout 150 /usr/bin/python3 "$here/brannock_dialogs.py" "$program"
