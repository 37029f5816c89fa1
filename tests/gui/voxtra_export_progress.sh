#!/usr/bin/env bash
# Starts the real program on a model of 1200 x 1200 columns and saves its plan slice as text from
# the File menu: while the file is written the progress window shows its text, and it is gone when
# the program says the file was saved.
#   voxtra_export_progress.sh <voxtra> <make_md3_fixture>
set -euo pipefail
voxtra=$1
make_fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"

voxtra_window_test --bus-optional -- "$@"

model="$work/model.md3"
"$make_fixture" "$model" 1200 1200 1

"$voxtra" "$model" >"$work/out.txt" 2>&1 &
pid=$!
box=$(wait_window '^Strovik3D$' 20) || fail "no message after reading the model: $(cat "$work/out.txt")"
press "$box" Return
wait_gone '^Strovik3D$' "$box" || fail "the model's message stayed"
main=$(wait_window '^model\.md3 - Strovik3D$' 20) || fail "the main window did not show the model file"

timeout 60 /usr/bin/python3 "$here/voxtra_export_progress.py" "$pid" run \
  "Save current slice to text (for surfer) format file" || fail "the menu row did not run"

# The file dialog has the name field in focus: a path of the test's own.
out="$work/slice.txt"
timeout 60 /usr/bin/python3 "$here/voxtra_export_progress.py" "$pid" save-as "$out" ||
  fail "the file dialog did not take the name"
ascii=$(wait_window '^Export ASCII data$' 20) || fail "no export dialog after the file dialog"
press "$ascii" Return

progress=$(wait_window '^Now calculating !$' 20) || fail "no progress window while the slice was written"
# Its text names the file, and it is on the screen while the work goes on.
xwininfo -id "$progress" | grep -q 'Map State: IsViewable' || fail "the progress window is not shown"
text=$(timeout 30 /usr/bin/python3 "$here/voxtra_export_progress.py" "$pid" progress-text) ||
  fail "the progress window is not on the accessibility bus"
[ "$text" = "Saving $out" ] || fail "the progress window says '$text'"
[ ! -s "$out" ] || [ "$(wc -l <"$out")" -lt 1440000 ] || fail "the progress window came after the work"

box=$(wait_window '^Strovik3D$' 20) || fail "no word after the export"
! xdotool search --onlyvisible --name '^Now calculating !$' >/dev/null 2>&1 ||
  fail "the progress window stayed after the work"
press "$box" Return
[ "$(wc -l <"$out")" -eq 1440000 ] || fail "the slice file has $(wc -l <"$out") lines, 1440000 expected"
echo "voxtra showed its progress window while the slice was written and closed it after"
