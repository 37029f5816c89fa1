#!/usr/bin/env bash
# Starts the real program on a.md3, opens b.md3 through the File menu's "Open 3D grid model
# (.md3)" row, and saves with Ctrl+S: the title names b.md3, and the save asks for a name in its
# dialog instead of writing b's model over a.md3, which keeps its bytes.
#   voxtra_save_after_open.sh <voxtra> <make_md3_fixture> [folder for screenshots, as .xwd]
set -euo pipefail
voxtra=$1
make_fixture=$2
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"

voxtra_window_test --bus-optional -- "$@"

"$make_fixture" "$work/a.md3" 4 3 2
"$make_fixture" "$work/b.md3" 9 7 5
cp "$work/a.md3" "$work/a-before.md3"

shot() {
  if [ -n "$shots" ]; then xwd -silent -root -out "$shots/$1.xwd"; fi
}

"$voxtra" "$work/a.md3" >"$work/out.txt" 2>&1 &
pid=$!
box=$(wait_window '^Strovik3D$' 20) || fail "no message after reading a.md3: $(cat "$work/out.txt")"
press "$box" Return
wait_gone '^Strovik3D$' "$box" || fail "the message after reading a.md3 stayed"
main=$(wait_window '^a\.md3 - Strovik3D$' 20) || fail "the main window did not show a.md3"
shot 1-a-open

timeout 60 /usr/bin/python3 "$here/voxtra_save_after_open.py" "$pid" run "Open 3D grid model (.md3)" ||
  fail "the menu row did not run"
dialog=$(wait_window '^Open 3D grid model \(\.md3\)$' 20) || fail "no open dialog"
timeout 120 /usr/bin/python3 "$here/voxtra_save_after_open.py" "$pid" open "$work/b.md3" ||
  fail "the open dialog did not take b.md3"
box=$(wait_window '^Strovik3D$' 20) || fail "no message after reading b.md3"
shot 2-b-read
press "$box" Return
wait_gone '^Strovik3D$' "$box" || fail "the message after reading b.md3 stayed"
main=$(wait_window '^b\.md3 - Strovik3D$' 20) ||
  fail "the title does not name b.md3: $(timeout 10 /usr/bin/python3 "$here/voxtra_save_after_open.py" "$pid" windows)"
shot 3-b-title

press "$main" ctrl+s
save=$(wait_window '^Save 3D grid model \(\.md3\)$' 20) || {
  shot 4-no-dialog
  fail "Ctrl+S asked for no name; a.md3 $(cmp -s "$work/a.md3" "$work/a-before.md3" && echo kept || echo rewritten)"
}
shot 4-save-asks
cmp -s "$work/a.md3" "$work/a-before.md3" || fail "a.md3 was written over"
! xdotool search --onlyvisible --name '^Strovik3D$' >/dev/null 2>&1 || fail "a save was reported"
press "$save" Escape
wait_gone '^Save 3D grid model \(\.md3\)$' "$save" || fail "the save dialog stayed"
cmp -s "$work/a.md3" "$work/a-before.md3" || fail "a.md3 was written over after Cancel"
echo "after b.md3 was opened from the menu the title named it and Ctrl+S asked, leaving a.md3 as it was"
