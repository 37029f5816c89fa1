#!/usr/bin/env bash
# Starts the real program three times on a screen of its own, under a small window manager where
# one is installed (its title bar and borders are what a stored size must not take in), closes it
# each time through its question, and holds the window to the geometry it was left with: the same
# size and place at every start, and the stored size that of the window as shown. The window
# carries the program's own icon, not the toolkit's generic one.
#   voxtra_geometry.sh <voxtra> <make_md3_fixture>
set -euo pipefail
voxtra=$1
make_fixture=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"

command -v Xvfb >/dev/null || { echo "no Xvfb"; exit 77; }
voxtra_scratch

own_screen 1600x1200

# Starts a window manager on the screen and waits until it owns it (it has set its check window).
manager_pid=
start_manager() {
  case $1 in
    openbox) openbox --sm-disable >"$work/wm.txt" 2>&1 & ;;
    # Its settings folder is made in the home folder: the test's own.
    *) HOME="$work" "$1" >"$work/wm.txt" 2>&1 & ;;
  esac
  manager_pid=$!
  at_exit "stop_job $manager_pid"
  wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
    fail "$1 did not start: $(cat "$work/wm.txt")"
}
stop_manager() {
  stop_job "$manager_pid"
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
}

model="$work/model.md3"
"$make_fixture" "$model"
# The program writes its trace files into the working folder: the test's own.
cd "$work"
store="$QUELLION_HOME/config/quellion/settings.db"
profile='Software\Quellion Applications\Strovik3D\General'
stored() {
  sqlite3 "$store" "select data from vals where key = '$profile' collate nocase and name = '$1' collate nocase"
}

# One run: start, note the window's place and size on the screen, close through the question.
run() {
  "$voxtra" "$model" >"$work/out.txt" 2>&1 &
  pid=$!
  local box main info
  box=$(wait_window '^Strovik3D$') || fail "no message after reading the model: $(cat "$work/out.txt")"
  press "$box" Return
  wait_gone '^Strovik3D$' "$box" || fail "the model's message stayed"
  main=$(wait_window '^model\.md3 - Strovik3D$') || fail "the main window did not show the model file"
  # Without one of its own the toolkit sets none: the window manager shows its generic picture.
  icon=$(xprop -id "$main" _NET_WM_ICON)
  for size in 16 32 48; do
    [[ "$icon" == *"Icon ($size x $size)"* ]] || fail "the window has no $size-pixel icon: $(head -c 300 <<<"$icon")"
  done
  # The window manager and the program settle the frame within moments, the longer under load:
  # the window is read once it has the stored size (1000 x 700 here) and has kept its place and
  # size over three readings in a row (so a later change would be seen), or after 10 s as it is.
  local i same=0 last=
  for ((i = 0; i < 40; i++)); do
    info=$(xwininfo -id "$main")
    shown="$(awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2}
      /Height:/ {h=$2} END {print x, y, w, h}' <<<"$info")"
    if [ "$shown" = "$last" ]; then same=$((same + 1)); else same=0; fi
    last=$shown
    [[ "$shown" == *" 1000 700" && $same -ge 2 ]] && break
    sleep 0.25
  done
  menu_key "$main" alt+f x
  local question
  question=$(wait_window '^Strovik3D$') || fail "no close question"
  press "$question" Return
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end after OK"
  wait "$pid" || fail "the program ended with an error: $(cat "$work/out.txt")"
  pid=
  kept="$(stored WindowX) $(stored WindowY) $(stored WindowW) $(stored WindowH)"
}

# A profile as a user's earlier run left it: the frame's corner at (40, 60), the window 1000 x 700.
# Three starts under each manager installed. (fluxbox, which passes over a resize asked while it
# still places the window, is not among them: on a loaded machine the window can stay short of
# the stored size there.)
managers=()
for m in openbox; do command -v "$m" >/dev/null && managers+=("$m"); done
[ ${#managers[@]} -gt 0 ] || managers=(none)
summary=
for manager in "${managers[@]}"; do
  [ "$manager" = none ] || start_manager "$manager"
  voxtra_profile_values "$store" "$profile" \
    "('WindowX', 4, 40), ('WindowY', 4, 60), ('WindowW', 4, 1000), ('WindowH', 4, 700)"

  run
  first_shown=$shown first_kept=$kept
  read -r _ _ width height <<<"$shown"
  [ "$width $height" = "1000 700" ] || fail "the stored 1000 x 700 showed as $width x $height ($manager)"
  [ "$kept" = "40 60 1000 700" ] || fail "a start and a close turned 40 60 1000 700 into $kept ($manager)"
  for start in 2 3; do
    run
    [ "$shown" = "$first_shown" ] ||
      fail "start $start showed the window at $shown (x y w h), the first at $first_shown ($manager)"
    [ "$kept" = "$first_kept" ] || fail "start $start stored $kept, the first $first_kept ($manager)"
  done
  [ "$manager" = none ] || stop_manager
  summary+=" $manager: at $first_shown, stored $first_kept;"
done
echo "voxtra kept its window over three starts under each manager:$summary"
