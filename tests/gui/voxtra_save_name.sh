#!/usr/bin/env bash
# The real program on a model c.md3 and a copy of it named "plain", a name of neither kind. Opened
# from the command line, its recent row and File > Open, "plain" is told to be no model file each
# time. After toolbar New, Save proposes "c.md3", and Return (then Replace) writes c.md3, never a
# file "c", with the title and the first recent row naming c.md3.
#   voxtra_save_name.sh <voxtra> <make_md3_fixture> [folder for screenshots, as .xwd]
set -euo pipefail
voxtra=$1
make_fixture=$2
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"

voxtra_window_test --screen 1280x1024 --log --bus -- "$@"

"$make_fixture" "$work/c.md3" 4 3 2
cp "$work/c.md3" "$work/plain"
shot() {
  if [ -n "$shots" ]; then xwd -silent -root -out "$shots/$1.xwd"; fi
}
step() { timeout 30 /usr/bin/python3 "$here/voxtra_save_name.py" "$pid" "$@"; }
# A step that opens a modal window answers only once it has closed: it runs beside the test, which
# waits for what it opened.
step_beside() {
  timeout 60 /usr/bin/python3 "$here/voxtra_save_name.py" "$pid" "$@" >"$work/beside.txt" 2>&1 &
  beside=$!
  at_exit "stop_job $beside"
}
said_no_model() {
  local box labels
  box=$(wait_window '^Strovik3D$' 20) || fail "no message after opening plain ($1)"
  labels=$(step labels message) || fail "the message after opening plain could not be read ($1)"
  shot "no-model-$(tr -cs "a-zA-Z" - <<<"$1")"
  grep -qxF "The file \"$work/plain\" is not a model file (.md3 or .geo)." <<<"$labels" ||
    fail "opening plain ($1) said: $labels"
  press "$box" Return
  wait_gone '^Strovik3D$' "$box" || fail "the message stayed ($1)"
}

# The recent files as an earlier run left them: plain, then c.md3.
store="$QUELLION_HOME/config/quellion/settings.db"
recent='Software\Quellion Applications\Strovik3D\Recent File List'
voxtra_profile_values "$store" "$recent" "('File1', 1, '$work/plain'), ('File2', 1, '$work/c.md3')"

cd "$work"
"$voxtra" "$work/plain" >"$work/out.txt" 2>&1 &
pid=$!
said_no_model "the command line"
main=$(wait_window '^Untitled - Strovik3D$' 20) || fail "the main window did not show as Untitled"

step_beside row " $work/plain"
said_no_model "its recent row"
wait "$beside" || fail "the recent row did not run: $(cat "$work/beside.txt")"

step_beside row " $work/c.md3"
box=$(wait_window '^Strovik3D$' 20) || fail "no message after reading c.md3"
press "$box" Return
main=$(wait_window '^c\.md3 - Strovik3D$' 20) || fail "the title does not name c.md3"
wait "$beside" || fail "the recent row did not run: $(cat "$work/beside.txt")"

step tool New || fail "toolbar New did not run"
main=$(wait_window '^Untitled - Strovik3D$' 20) || fail "toolbar New did not title the window Untitled"

press "$main" ctrl+s
save=$(wait_window '^Save 3D grid model \(\.md3\)$' 20) || fail "Save asked for no name"
proposed=$(step focused-text 'Save 3D grid model (.md3)') || fail "the proposed name could not be read"
shot save-proposal
[ "$proposed" = "c.md3" ] || fail "Save proposed \"$proposed\", not \"c.md3\""
press "$save" Return
# The dialog asks before it replaces c.md3.
step_beside push Replace
box=$(wait_window '^Strovik3D$' 20) || fail "no message after the save: $(cat "$work/beside.txt")"
labels=$(step labels message) || fail "the message after the save could not be read"
grep -qxF "3D geophysical model file was saved !" <<<"$labels" || fail "the save said: $labels"
press "$box" Return
main=$(wait_window '^c\.md3 - Strovik3D$' 20) ||
  fail "after the save the title is not c.md3: $(xdotool search --onlyvisible --name 'Strovik3D$' getwindowname %@ 2>/dev/null)"
wait "$beside" || fail "Replace did not run: $(cat "$work/beside.txt")"
shot saved
[ ! -e "$work/c" ] || fail "a file \"c\" was written"
[ "$(head -c 13 "$work/c.md3")" = "STROVIK3D 011" ] || fail "c.md3 holds no model"
rows=$(step recent) || fail "the recent rows could not be read"
[ "$(head -n 1 <<<"$rows")" = "1 $work/c.md3" ] || fail "the first recent row is not c.md3: $rows"
! grep -q " $work/c\$" <<<"$rows" || fail "a recent row names \"c\": $rows"

press "$main" ctrl+o
title='Open Strovik file (.geo) or 3D grid model (.md3)...'
wait_window '^Open Strovik file \(\.geo\) or 3D grid model \(\.md3\)\.\.\.$' 20 >/dev/null ||
  fail "File Open asked for no file"
step open "$title" "$work/plain" || fail "the open dialog did not take $work/plain"
said_no_model "File > Open"
wait_window '^c\.md3 - Strovik3D$' 20 >/dev/null || fail "a refused open changed the title"
echo "plain was told to be no model file on each road, and Save after New wrote c.md3 as proposed"
