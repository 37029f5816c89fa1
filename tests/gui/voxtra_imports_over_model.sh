#!/usr/bin/env bash
# Opens a model of 40 x 30 x 16 cells of 5 m (0..200 x 0..150, a borehole at its middle and a
# survey line near its north edge) in the real program and reads through the accessibility bus and
# screenshots what two imports over it do: a velocity section whose line cannot be placed, given
# the origin (500, 0), is not added and leaves the model's origin and its picture as they were; a
# gridded topography of 21 x 16 points replaces the lateral grid, says the model must be created
# again, and File Save then says why the model cannot be saved, keeping its file.
#   voxtra_imports_over_model.sh <voxtra> <make_md3_fixture>
set -euo pipefail
voxtra=$1
make_fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"

voxtra_window_test --screen 1280x1024 --log --home --bus -- "$@"

model="$work/model.md3"
"$make_fixture" --georeferenced "$model" 40 30 16 stations
cp "$model" "$work/model-before.md3"
# A refraction section of one shot of two traces, as the section writer gives it; a section file
# carries no plan ends of its line.
cat >"$work/line.pvs" <<'PVS'
2000 17 3.000000
0 1 1.000000
0.000000 2 0.000000
10.000000 0.010000 0 0.000000
20.000000 0.020000 0 0.000000
2 0




 0
 0 0
 0
 0 0
0
0
1
0

//* UNIT *//
m
PVS
# 21 x 16 points 10 m apart over the model's plan, "y x elevation" a line.
for y in $(seq 0 10 150); do
  for x in $(seq 0 10 200); do
    echo "$y $x 0"
  done
done >"$work/grid.txt"

# The commands write their side files into the working folder: the test's own.
cd "$work"
"$voxtra" "$model" >"$work/out.txt" 2>&1 &
pid=$!
# The model's messages (its cells, its borehole, the angle of its georeference), a box each.
answer_until_main '^model\.md3 - Strovik3D$' 120 ||
  fail "the main window did not show the model file: $(cat "$work/out.txt")"

status=0
timeout 220 /usr/bin/python3 "$here/voxtra_imports_over_model.py" "$pid" "$main" "$work" || status=$?
if [ -n "${VOXTRA_SCREENSHOT_DIR:-}" ]; then
  cp "$work"/shot-*.xwd "$VOXTRA_SCREENSHOT_DIR/" 2>/dev/null || true
fi
[ "$status" -eq 0 ] ||
  fail "the imports over the model (above)$(kill -0 "$pid" 2>/dev/null || echo "; the program has ended")"
cmp -s "$model" "$work/model-before.md3" || fail "the refused save changed model.md3"
echo "a section not added left the model where it was; a topography's grid said the model must be made again, and the save said why it was refused"
