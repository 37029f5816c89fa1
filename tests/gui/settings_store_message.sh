#!/usr/bin/env bash
# Runs settings_store_message.py for one program on the display it finds, with an accessibility
# bus of its own.
# Usage: settings_store_message.sh <voxtra|brannock> <program>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 77; }
for tool in xdotool xwd convert dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
launcher=$(accessibility_bus_launcher) || { echo "no at-spi-bus-launcher"; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null || { echo "no Atspi"; exit 77; }
own_session_bus "$@"

work=$(mktemp -d)
start_accessibility_bus "$launcher"
timeout 240 /usr/bin/python3 "$here/settings_store_message.py" "$@"
exit $?
