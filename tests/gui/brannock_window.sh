#!/usr/bin/env bash
# Runs brannock_window.py on the display it finds, with an accessibility bus of its own.
# Usage: brannock_window.sh <brannock program>
set -uo pipefail
program=$1
here=$(dirname "$0")
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 77; }
for tool in xdotool xprop dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
launcher=$(dpkg -L at-spi2-core 2>/dev/null | grep '/at-spi-bus-launcher$' | head -n 1)
[ -x "$launcher" ] || { echo "no at-spi-bus-launcher"; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null || { echo "no Atspi"; exit 77; }
exec dbus-run-session -- bash -c '
  "$1" --launch-immediately &
  bus=$!
  for i in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
  done
  timeout 150 /usr/bin/python3 "$2" "$3"
  rc=$?
  kill $bus 2>/dev/null
  exit $rc' bash "$launcher" "$here/brannock_window.py" "$program"
