#!/usr/bin/env bash
# Starts the real program on a model of 1200 x 1200 columns and saves its plan slice as text from
# the File menu: while the file is written the progress window shows its text, and it is gone when
# the program says the file was saved.
#   voxtra_export_progress.sh <voxtra> <make_md3_fixture>
set -euo pipefail
voxtra=$1
make_fixture=$2
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${DISPLAY:-}" ]; then
  echo "no display; run under xvfb-run"
  exit 77
fi
# The accessibility bus hangs on a session bus of the test's own.
if [ -z "${VOXTRA_TEST_SESSION:-}" ]; then
  VOXTRA_TEST_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
pid=
bus=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$bus" ] && kill -- "-$bus" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export QUELLION_HOME="$work/home"
export ASAN_OPTIONS=detect_leaks=0
unset NO_AT_BRIDGE
mkdir -p "$QUELLION_HOME"
model="$work/model.md3"
"$make_fixture" "$model" 1200 1200 1

fail() {
  echo "FAIL: $*"
  exit 1
}

launcher=$(dpkg -L at-spi2-core | grep '/at-spi-bus-launcher$' | head -1)
[ -x "$launcher" ] || fail "no at-spi-bus-launcher"
setsid "$launcher" --launch-immediately >"$work/bus.txt" 2>&1 &
bus=$!
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
  sleep 0.1
done

# The first visible window whose title matches, within 20 s.
wait_window() {
  local pattern=$1 w
  for _ in $(seq 1 400); do
    w=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1 || true)
    if [ -n "$w" ]; then
      echo "$w"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

press() { # window, keys...
  local w=$1
  shift
  xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
  xdotool key --clearmodifiers "$@"
}

"$voxtra" "$model" >"$work/out.txt" 2>&1 &
pid=$!
box=$(wait_window '^Strovik3D$') || fail "no message after reading the model: $(cat "$work/out.txt")"
press "$box" Return
main=$(wait_window '^model\.md3 - Strovik3D$') || fail "the main window did not show the model file"

timeout 20 /usr/bin/python3 "$here/voxtra_export_progress.py" "$pid" run \
  "Save current slice to text (for surfer) format file" || fail "the menu row did not run"

# The file dialog has the name field in focus: a path of the test's own.
sleep 1
out="$work/slice.txt"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$out"
xdotool key --clearmodifiers Return
ascii=$(wait_window '^Export ASCII data$') || fail "no export dialog after the file dialog"
press "$ascii" Return

progress=$(wait_window '^Now calculating !$') || fail "no progress window while the slice was written"
# Its text names the file, and it is on the screen while the work goes on.
xwininfo -id "$progress" | grep -q 'Map State: IsViewable' || fail "the progress window is not shown"
text=$(timeout 10 /usr/bin/python3 "$here/voxtra_export_progress.py" "$pid" progress-text) ||
  fail "the progress window is not on the accessibility bus"
[ "$text" = "Saving $out" ] || fail "the progress window says '$text'"
[ ! -s "$out" ] || [ "$(wc -l <"$out")" -lt 1440000 ] || fail "the progress window came after the work"

box=$(wait_window '^Strovik3D$') || fail "no word after the export"
! xdotool search --onlyvisible --name '^Now calculating !$' >/dev/null 2>&1 ||
  fail "the progress window stayed after the work"
press "$box" Return
[ "$(wc -l <"$out")" -eq 1440000 ] || fail "the slice file has $(wc -l <"$out") lines, 1440000 expected"
echo "voxtra showed its progress window while the slice was written and closed it after"
