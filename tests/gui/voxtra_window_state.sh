#!/usr/bin/env bash
# Starts the real program on a model file and reads its window through the accessibility bus:
# the ticks of the menu rows and toolbar buttons as the commands run, the buttons' names and tips
# (in the toolbar's overflow menu too), the scroll bars of the drawing area, and by screenshots
# what scrolling shows, where a click under scrolling picks its point, and the key-state panes.
#   voxtra_window_state.sh <voxtra> <make_md3_fixture>
set -euo pipefail
voxtra=$1
make_fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"

# A screen of the test's own, large enough for the whole window and its status bar.
voxtra_window_test --screen 1280x1024 --bus -- "$@"

model="$work/model.md3"
"$make_fixture" "$model"

"$voxtra" "$model" >"$work/out.txt" 2>&1 &
pid=$!
box=$(wait_window '^Strovik3D$') || fail "no message after reading the model: $(cat "$work/out.txt")"
press "$box" Return
main=$(wait_window '^model\.md3 - Strovik3D$') || fail "the main window did not show the model file"

timeout 240 /usr/bin/python3 "$here/voxtra_window_state.py" "$pid" "$main" "$work" || fail "the window's state (above)"
echo "voxtra showed its ticks, tips, scroll bars and key panes"
