#!/usr/bin/env bash
# Starts the real program as the sibling refraction program does: a model file and
# "GEOMETRY_3D_RANDOM" on its command line and a hand-over block of grid kind (4 x 3 source grid)
# in shared memory. The import's two messages must come after the main window shows, then the
# topography step runs through its area and cell-size dialogs; the program is then closed through
# its question, and the store must hold the shut-down values.
#   voxtra_first_paint_import.sh <voxtra> <make_md3_fixture>
set -euo pipefail
voxtra=$1
make_fixture=$2
source "$(dirname "$0")/helpers.sh"

if ! command -v Xvfb >/dev/null && [ -z "${DISPLAY:-}" ]; then
  echo "no display; run under xvfb-run"
  exit 77
fi
block=/dev/shm/OrvandelData
if [ -e "$block" ]; then
  echo "a hand-over block exists already; not touching it"
  exit 77
fi

voxtra_scratch
at_exit 'rm -f "$block"'
# A screen of the test's own, larger than the window: the pointer starts outside it, so keys
# reach the window only through its focus.
if command -v Xvfb >/dev/null; then
  own_screen 1600x1200
fi
mkdir -p "$work/data"
model="$work/data/model.md3"
"$make_fixture" "$model"

# The block: status word 3 (corners and grid), NX 4, NY 3, grid cells of 5 x 5, everything else
# zero; the user's own, written by nobody else.
(umask 077 && : >"$block")
truncate -s 69213080 "$block"
printf '\003\000\000\000\004\000\000\000\003\000\000\000' | dd of="$block" conv=notrunc status=none
printf '\000\000\240\100\000\000\240\100' | dd of="$block" bs=1 seek=88 conv=notrunc status=none

# The main window: the program's large window (its title follows the document). The search by
# process lists the root window too, which carries no process id.
main_window() {
  local w
  for _ in $(seq 1 300); do
    for w in $(xdotool search --onlyvisible --pid "$pid" --name '' 2>/dev/null || true); do
      xprop -id "$w" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$" || continue
      [ "$(xdotool getwindowname "$w")" != Strovik3D ] || continue
      [ "$(xwininfo -id "$w" | awk '/Width:/ {print $2}')" -ge 700 ] || continue
      echo "$w"
      return 0
    done
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

"$voxtra" "$model" GEOMETRY_3D_RANDOM >"$work/out.txt" 2>&1 &
pid=$!

# Reading the model tells its cell count before the window shows.
box=$(wait_window '^Strovik3D$') || fail "no message after reading the model: $(cat "$work/out.txt")"
press "$box" Return
wait_gone '^Strovik3D$' "$box" || fail "the model's message stayed"
main=$(main_window) || fail "the main window did not show"

# The import: "# of models = ..." and "Number of grids : X = 4 Y = 3", each while the main window
# is on the screen; then no further message.
messages=0
while box=$(wait_window '^Strovik3D$'); do
  xwininfo -id "$main" | grep -q 'Map State: IsViewable' || fail "a message before the window"
  messages=$((messages + 1))
  press "$box" Return
  wait_gone '^Strovik3D$' "$box" || fail "message $messages stayed"
  [ "$messages" -lt 2 ] || break
done
[ "$messages" -eq 2 ] || fail "$messages import messages, 2 expected"

# A grid of dimension 3: the topography is built. It tells the search area, then asks the area
# and the cell sizes; both are taken as proposed.
box=$(wait_window '^Strovik3D$') || fail "no search-area message after the import"
press "$box" Return
wait_gone '^Strovik3D$' "$box" || fail "the search-area message stayed"
area=$(wait_window '^Min. and max. area$') || fail "no area dialog after the import"
press "$area" Return
size=$(wait_window '^Model size$') || fail "no cell-size dialog after the area"
press "$size" Return
# A block without soundings gives the builder no point to grid: it says so once, and the
# program goes on.
box=$(wait_window '^Strovik3D$') || fail "no word from the builder"
press "$box" Return
wait_gone '^Strovik3D$' "$box" || fail "the builder's message stayed"
[ -f "$work/data/SearchArea.txt" ] || fail "no search-area trace in the data folder"
for _ in $(seq 1 20); do
  ! xdotool search --onlyvisible --name '^Strovik3D$' >/dev/null 2>&1 || fail "a further message"
  sleep 0.1
done

# File > Exit, then OK.
menu_key "$main" alt+f x
question=$(wait_window '^Strovik3D$') || fail "no close question"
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

store="$QUELLION_HOME/config/quellion/settings.db"
value() {
  sqlite3 "$store" "select data from vals where key = '$1' collate nocase and name = '$2' collate nocase"
}
profile='Software\Quellion Applications\Strovik3D\General'
for name in WindowX WindowY WindowW WindowH CurrentFolderPath; do
  [ -n "$(value "$profile" "$name")" ] || fail "no $name in the store"
done
[ "$(value "$profile" CurrentFolderPath)" = "$work/data" ] || fail "CurrentFolderPath $(value "$profile" CurrentFolderPath)"
echo "voxtra imported the handed-over block after its window showed and closed through the question"
