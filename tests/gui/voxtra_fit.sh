#!/usr/bin/env bash
# Starts the real program on a georeferenced model and reads through the accessibility bus and
# screenshots what must fit and what the file dialogs are: the longitude in the status bar, the
# bedrock dialog's drop-down, the dialog that locates the plotting program and the one that picks
# the points to extract data at.
#   voxtra_fit.sh <voxtra> <make_md3_fixture>
set -euo pipefail
voxtra=$1
make_fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"

# The hand-over's data folder lies in the home folder: the test's own.
voxtra_window_test --screen 1280x1024 --log --home --bus -- "$@"

model="$work/model.md3"
"$make_fixture" --georeferenced "$model" 40 30 4

# Reading the georeference writes a trace into the working folder: the test's own.
cd "$work"
"$voxtra" "$model" >"$work/out.txt" 2>&1 &
pid=$!
# The model's message, and the angle of its georeference, each in a box of its own.
answer_until_main '^model\.md3 - Strovik3D$' ||
  fail "the main window did not show the model file: $(cat "$work/out.txt")"

timeout 200 /usr/bin/python3 "$here/voxtra_fit.py" "$pid" "$main" "$work" ||
  fail "what must fit (above)$(kill -0 "$pid" 2>/dev/null || echo "; the program has ended")"
echo "voxtra's status pane, drop-down and file dialogs held their texts"
