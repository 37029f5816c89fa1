#!/usr/bin/env bash
# Opens a model of 80 x 60 cells of 5 m (0..400 x 0..300) in the real program, loads two
# soundings from a dispersion-curve file and reads through the accessibility bus and screenshots
# what the area and origin dialogs do: a Create topography cancelled in "Model size" leaves the
# model and its picture as they were; the area and origin dialogs refuse, before they close, a
# value no model can have, naming it as typed; a new origin keeps the cells in the frame.
#   voxtra_area_dialogs.sh <voxtra> <make_md3_fixture>
set -euo pipefail
voxtra=$1
make_fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"

voxtra_window_test --screen 1280x1024 --log --home --bus -- "$@"

model="$work/model.md3"
"$make_fixture" "$model" 80 60 10
# Two soundings of two layers at (10, 20) and (30, 40), as the sibling program writes them.
cat >"$work/sites.pvs" <<'PVS'
2003 12 3.0
0 2 1.0
10.0 1 20.0
10.0 20.0 1.5 -1.0 0 0 L1 S1
0.0 5.0 1 1.0
30.0 1 40.0
30.0 40.0 2.5 -1.0 3 2 L2 S2
0.0 6.0 1 1.0
2 2
0.0 0.0 5.0 4.0
1.0 1.0 6.0 5.0
0
2 2
0.0 0.0 4.5 0.2 0.3
1.0 0.0 5.5 0.4 0.5
0
0 0
0
0
0
0
SiteName
PVS

# The commands write their side files into the working folder: the test's own.
cd "$work"
"$voxtra" "$model" >"$work/out.txt" 2>&1 &
pid=$!
box=$(wait_window '^Strovik3D$' 60) || fail "no message after reading the model: $(cat "$work/out.txt")"
press "$box" Return
main=$(wait_window '^model\.md3 - Strovik3D$' 60) || fail "the main window did not show the model file"

status=0
timeout 220 /usr/bin/python3 "$here/voxtra_area_dialogs.py" "$pid" "$main" "$work" || status=$?
if [ -n "${VOXTRA_SCREENSHOT_DIR:-}" ]; then
  cp "$work"/shot-*.xwd "$VOXTRA_SCREENSHOT_DIR/" 2>/dev/null || true
fi
[ "$status" -eq 0 ] ||
  fail "the area and origin dialogs (above)$(kill -0 "$pid" 2>/dev/null || echo "; the program has ended")"
echo "voxtra's area and origin dialogs refused what no model can have, and a cancel changed nothing"
