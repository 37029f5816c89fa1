#!/usr/bin/env bash
# Starts the real program with a model file on its command line (a path with a blank), waits for
# its window, takes a screenshot in which the model's plan is drawn, answers the close question
# with Cancel and then with OK, and checks what the program left in the settings store.
#   voxtra_start.sh <voxtra> <make_md3_fixture>
set -euo pipefail
voxtra=$1
make_fixture=$2
source "$(dirname "$0")/helpers.sh"

if [ -z "${DISPLAY:-}" ]; then
  echo "no display; run under xvfb-run"
  exit 77
fi

voxtra_scratch
mkdir -p "$work/My Data"
model="$work/My Data/model.md3"
"$make_fixture" "$model"

"$voxtra" "$model" >"$work/out.txt" 2>&1 &
pid=$!

# Reading the model tells its cell count before the window shows.
box=$(wait_window '^Strovik3D$') || fail "no message after reading the model: $(cat "$work/out.txt")"
press "$box" Return
wait_gone '^Strovik3D$' "$box" || fail "the model's message stayed"
main=$(wait_window '^model\.md3 - Strovik3D$') || fail "the main window did not show the model file"

# Distinct pixel values of an X window dump (32 bits a pixel) in the rows between a quarter and
# three quarters of its height: the drawing area alone, below the toolbar and above the status bar.
middle_colours() {
  local file=$1 header
  header=($(od -An -tu4 --endian=big -N100 "$file"))
  local size=${header[0]} height=${header[5]} bits=${header[11]} line=${header[12]} colours=${header[19]}
  [ "$bits" -eq 32 ] || { echo 0; return; }
  local first=$((height / 4)) last=$((height * 3 / 4))
  tail -c +$((size + 12 * colours + first * line + 1)) "$file" | head -c $(((last - first) * line)) |
    od -An -tx4 -w4 -v | sort -u | wc -l
}

# The open model's plan is drawn once the first paint's import has run: the drawing area is not
# a single colour (polled, the paint comes at idle time).
drawn=0
for _ in $(seq 1 100); do
  xwd -silent -id "$main" -out "$work/voxtra.xwd"
  [ -s "$work/voxtra.xwd" ] || fail "no screenshot"
  if [ "$(middle_colours "$work/voxtra.xwd")" -gt 1 ]; then
    drawn=1
    break
  fi
  sleep 0.1
done
[ "$drawn" -eq 1 ] || fail "the drawing area stayed a single colour with the model open"
# The size the window has once it has been drawn.
geometry=$(xwininfo -id "$main")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
[ "$width" -ge 768 ] && [ "$height" -ge 537 ] || fail "window $width x $height"
# Every picture of the window is drawn by the program: loading the desktop's icon theme, or the
# SVG renderer for one of its pictures, costs every start some ten milliseconds.
loaded=$(grep -oE '[^ ]*(icon-theme\.cache|librsvg[^ ]*)$' "/proc/$pid/maps" | sort -u | tr '\n' ' ' || true)
[ -z "$loaded" ] || fail "the start loaded $loaded"
if [ -n "${VOXTRA_SCREENSHOT_DIR:-}" ]; then
  cp "$work/voxtra.xwd" "$VOXTRA_SCREENSHOT_DIR/voxtra.xwd"
fi

# File > Exit, then Cancel: the program goes on.
menu_key "$main" alt+f x
question=$(wait_window '^Strovik3D$') || fail "no close question"
press "$question" Escape
wait_gone '^Strovik3D$' || fail "the question stayed after Cancel"
kill -0 "$pid" || fail "the program ended after Cancel"
xdotool search --onlyvisible --name '^model\.md3 - Strovik3D$' >/dev/null || fail "the window went after Cancel"

# File > Exit, then OK.
menu_key "$main" alt+f x
question=$(wait_window '^Strovik3D$') || fail "no close question the second time"
press "$question" Return
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after OK"
rc=0
wait "$pid" || rc=$?
pid=
[ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$work/out.txt")"

# What the shut-down saved and what the opened file left.
store="$QUELLION_HOME/config/quellion/settings.db"
value() {
  sqlite3 "$store" "select data from vals where key = '$1' collate nocase and name = '$2' collate nocase"
}
profile='Software\Quellion Applications\Strovik3D\General'
[ "$(value "$profile" WindowW)" = "$width" ] || fail "WindowW $(value "$profile" WindowW), window $width"
[ "$(value "$profile" WindowH)" = "$height" ] || fail "WindowH $(value "$profile" WindowH), window $height"
[ "$(value "$profile" CurrentFolderPath)" = "$work/My Data" ] || fail "CurrentFolderPath $(value "$profile" CurrentFolderPath)"
[ "$(value 'Software\Quellion Applications\Strovik3D\Recent File List' File1)" = "$model" ] || fail "recent file"
[ "$(value 'SOFTWARE\Quellion Applications' fBedrockVelocity)" = "450.000000" ] || fail "fBedrockVelocity"
# A user who starts the program from a terminal sees what the toolkit says there.
if grep -q "Gtk-CRITICAL" "$work/out.txt"; then
  fail "the toolkit complained on standard error: $(grep -m 2 "Gtk-CRITICAL" "$work/out.txt")"
fi
echo "voxtra started with $model, showed a $width x $height window and closed through the question"

# A store that can only be read: the program says so once in a window at start, then runs on.
# (The immutable flag binds root too; where the file system refuses it, this part is left out.)
if chattr +i "$store" 2>/dev/null; then
  at_exit 'chattr -i "$store" 2>/dev/null'
  "$voxtra" >"$work/out2.txt" 2>&1 &
  pid=$!
  box=$(wait_window '^Strovik3D$') || fail "no message on a read-only store: $(cat "$work/out2.txt")"
  told() { grep -q "cannot be written; settings are read from it, but changes will not be kept" "$work/out2.txt"; }
  wait_for 10 told || fail "the read-only store was not named: $(cat "$work/out2.txt")"
  press "$box" Return
  wait_window '^Untitled - Strovik3D$' >/dev/null || fail "no main window after the read-only message"
  stop_job "$pid"
  pid=
  echo "a read-only store was told once and the program went on"
fi
