#!/usr/bin/env bash
# Opens a flat model of 100 x 75 x 50 cells with a survey line of receivers and sources in the
# real program and reads the drawing area from screenshots: "Show source and receiver" must
# change the picture, and the equi-depth map chosen after an X plane beyond NZ must show the
# model's levels, not one colour.
#   voxtra_view_overlays.sh <voxtra> <make_md3_fixture>
set -euo pipefail
voxtra=$1
make_fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"

voxtra_window_test --screen 1280x1024 --bus -- "$@"

model="$work/model.md3"
"$make_fixture" "$model" 100 75 50 stations

"$voxtra" "$model" >"$work/out.txt" 2>&1 &
pid=$!
box=$(wait_window '^Strovik3D$' 60) || fail "no message after reading the model: $(cat "$work/out.txt")"
press "$box" Return
main=$(wait_window '^model\.md3 - Strovik3D$' 60) || fail "the main window did not show the model file"

timeout 180 /usr/bin/python3 "$here/voxtra_view_overlays.py" "$pid" "$main" "$work" || fail "the drawing area (above)"
if [ -n "${VOXTRA_SCREENSHOT_DIR:-}" ]; then
  cp "$work/shot.xwd" "$VOXTRA_SCREENSHOT_DIR/voxtra-equi-depth.xwd"
fi
echo "voxtra drew the stations and an equi-depth map inside the model"
