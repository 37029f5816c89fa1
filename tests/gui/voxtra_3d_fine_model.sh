#!/usr/bin/env bash
# Opens a fine model (400 x 300 x 100 cells of 0.5 x 0.5 x 0.3 m under a rolling ground, some
# 300,000 visible faces) in the real program, presses 3D through the accessibility bus and checks
# on a screenshot that the cube's top, the ground, is drawn.
#   voxtra_3d_fine_model.sh <voxtra> <make_md3_fixture>
set -euo pipefail
voxtra=$1
make_fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"

voxtra_window_test --screen 1280x1024 --bus -- "$@"

model="$work/model.md3"
"$make_fixture" "$model" 400 300 100 0.5 0.3

"$voxtra" "$model" >"$work/out.txt" 2>&1 &
pid=$!
box=$(wait_window '^Strovik3D$' 60) || fail "no message after reading the model: $(cat "$work/out.txt")"
press "$box" Return
main=$(wait_window '^model\.md3 - Strovik3D$' 60) || fail "the main window did not show the model file"

timeout 120 /usr/bin/python3 "$here/voxtra_3d_fine_model.py" "$pid" "$main" "$work" || fail "the 3D picture (above)"
if [ -n "${VOXTRA_SCREENSHOT_DIR:-}" ]; then
  cp "$work/3d.xwd" "$VOXTRA_SCREENSHOT_DIR/voxtra-3d-fine.xwd"
fi
echo "voxtra drew the top of a fine model's cube in 3D"
