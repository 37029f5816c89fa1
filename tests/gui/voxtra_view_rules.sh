#!/usr/bin/env bash
# Starts the real program on a model without a georeference, 150 m square, and reads through the
# accessibility bus and screenshots: the slice's UCD row standing enabled, the colour legend's
# labels at 1:10,000 and what Setup contour proposes after the standard contour.
#   voxtra_view_rules.sh <voxtra> <make_md3_fixture>
set -euo pipefail
voxtra=$1
make_fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"

voxtra_window_test --screen 1280x1024 --log --home --bus -- "$@"

model="$work/model.md3"
"$make_fixture" "$model" 30 30 10

cd "$work"
"$voxtra" "$model" >"$work/out.txt" 2>&1 &
pid=$!
box=$(wait_window '^Strovik3D$' 60) || fail "no message after reading the model: $(cat "$work/out.txt")"
press "$box" Return
main=$(wait_window '^model\.md3 - Strovik3D$' 60) || fail "the main window did not show the model file"

status=0
timeout 200 /usr/bin/python3 "$here/voxtra_view_rules.py" "$pid" "$main" "$work" || status=$?
if [ -n "${VOXTRA_SCREENSHOT_DIR:-}" ] && [ -f "$work/shot.xwd" ]; then
  cp "$work/shot.xwd" "$VOXTRA_SCREENSHOT_DIR/voxtra-view-rules.xwd"
fi
[ "$status" -eq 0 ] ||
  fail "the rules, the legend and the contour dialog (above)$(kill -0 "$pid" 2>/dev/null || echo "; the program has ended")"
echo "voxtra's UCD row, legend labels and contour dialog showed what they should"
