# shellcheck shell=bash
# What the window tests share; each sources it right after its `set` line.
# A test keeps the program's process id in $pid and its scratch folder in $work: when the test ends,
# however it ends, the program is ended, then what it handed to at_exit runs (the last first), then
# the folder goes.

# Every window test runs with a home of its own (HOME and the XDG folders: what the toolkit, the
# accessibility bus, dconf and a window manager keep for a user) and on a /dev/shm of its own, so
# that the programs' hand-over blocks neither meet those of a Voxtra running beside nor stay
# behind. The test runs again inside; this shell waits for it and then removes the home.
if [ -z "${GUI_TEST_ISOLATED:-}" ]; then
  export GUI_TEST_ISOLATED=1
  gui_home=$(mktemp -d)
  export HOME="$gui_home" XDG_CONFIG_HOME="$gui_home/.config" XDG_DATA_HOME="$gui_home/.local/share" \
    XDG_CACHE_HOME="$gui_home/.cache" XDG_RUNTIME_DIR="$gui_home/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  # The mount goes with the test's processes. A user who is not root maps itself to root to
  # mount, then back to itself.
  gui_mount_shm='mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"'
  if [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
    gui_isolated=(unshare --mount --propagation private -- sh -c "$gui_mount_shm" sh)
  elif unshare --map-root-user --mount true 2>/dev/null; then
    gui_isolated=(unshare --map-root-user --mount -- sh -c "$gui_mount_shm" sh
      unshare --map-user="$(id -u)" --map-group="$(id -g)" --)
  else
    echo "note: no /dev/shm of the test's own here; the programs' blocks are the real ones"
    gui_isolated=()
  fi
  # An X server that loses its last client starts afresh, and a program that connects meanwhile
  # can find no display: the display the test was given keeps a client of the test's own (it has
  # answered once it has printed the root's properties) for the test's whole length.
  gui_holder=
  if [ -n "${DISPLAY:-}" ] && command -v xprop >/dev/null; then
    for _ in $(seq 1 50); do
      xprop -root -spy >"$gui_home/holder.txt" 2>&1 &
      gui_holder=$!
      while kill -0 "$gui_holder" 2>/dev/null && [ ! -s "$gui_home/holder.txt" ]; do sleep 0.05; done
      kill -0 "$gui_holder" 2>/dev/null && break
      gui_holder=
    done
  fi
  gui_rc=0
  "${gui_isolated[@]}" bash "$0" "$@" || gui_rc=$?
  if [ -n "$gui_holder" ]; then
    kill "$gui_holder" 2>/dev/null || true
    wait "$gui_holder" 2>/dev/null || true
  fi
  rm -rf "$gui_home"
  exit "$gui_rc"
fi

pid=
work=
gui_exit_steps=()

# A command (a text, evaluated when the test ends) to run at the end.
at_exit() {
  gui_exit_steps+=("$1")
}

# Ends a process that the test started in the background, or its process group ("-PID"), only
# while it still runs as a job of this shell. The number of one that has ended may belong to
# another process by now (they wrap within minutes while tests run side by side), and killing that
# could end another test's screen or program.
stop_job() {
  local target=$1 p=${1#-}
  jobs -rp | grep -qx "$p" || return 0
  kill -- "$target" 2>/dev/null || true
  wait "$p" 2>/dev/null || true
}

gui_cleanup() {
  local i
  if [ -n "$pid" ]; then stop_job "$pid"; fi
  for ((i = ${#gui_exit_steps[@]} - 1; i >= 0; i--)); do
    eval "${gui_exit_steps[i]}" || true
  done
  if [ -n "$work" ]; then rm -rf "$work"; fi
}
trap gui_cleanup EXIT

# Says what did not hold, with the tail of $fail_log when the test names one, and ends the test.
fail() {
  echo "FAIL: $*"
  if [ -n "${fail_log:-}" ] && [ -f "$fail_log" ]; then tail -n 40 "$fail_log"; fi
  exit 1
}

# Polls a command every 0.1 s for up to $1 seconds.
wait_for() {
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Prints the first visible window whose title matches (an anchored extended expression), within
# $2 seconds (30 unless given); gives up at once when the program has ended.
wait_window() {
  local pattern=$1 seconds=${2:-30} w i
  for ((i = 0; i < seconds * 20; i++)); do
    w=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1 || true)
    if [ -n "$w" ]; then
      echo "$w"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# Waits up to 30 s until no visible window matches the title, or, given a window, until that one
# no longer does.
wait_gone() {
  local pattern=$1 window=${2:-} i
  for ((i = 0; i < 300; i++)); do
    if [ -n "$window" ]; then
      xdotool search --onlyvisible --name "$pattern" 2>/dev/null | grep -qx "$window" || return 0
    else
      xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || return 0
    fi
    sleep 0.1
  done
  return 1
}

# Answers each message box (titled Strovik3D) with Return until the window titled as $1 (an
# anchored expression) shows, within $2 seconds (60 unless given), and keeps its id in $main.
# Voxtra shows its main window only once the messages of reading the model it starts with have
# been answered, however many they are.
answer_until_main() {
  local pattern=$1 end=$((SECONDS + ${2:-60})) box
  main=
  while ((SECONDS < end)); do
    main=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1 || true)
    [ -n "$main" ] && return 0
    box=$(xdotool search --onlyvisible --name '^Strovik3D$' 2>/dev/null | head -1 || true)
    if [ -n "$box" ]; then
      press "$box" Return
      wait_gone '^Strovik3D$' "$box" || fail "a message stayed after Return"
    else
      kill -0 "$pid" 2>/dev/null || return 1
      sleep 0.05
    fi
  done
  return 1
}

# Gives a window the focus and presses the keys once the window is seen to have it; the test
# fails when it has not got it within 15 s.
press() {
  local w=$1 i
  shift
  for ((i = 0; i < 150; i++)); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ] && break
    xdotool windowfocus "$w" 2>/dev/null || true
    sleep 0.1
  done
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ] || fail "the window $w did not take the focus for $*"
  xdotool key --clearmodifiers "$@"
}

# The program's windows on the screen, menus' popups included, one id a line.
shown_windows() {
  xdotool search --onlyvisible --pid "$pid" --name '' 2>/dev/null | sort || true
}

# Opens a menu of the program's window $1 by its key $2, waits up to 15 s for its popup to show
# (the open menu then takes the keys), and presses the row's key $3.
menu_key() {
  local w=$1 before i
  before=$(shown_windows)
  press "$w" "$2"
  for ((i = 0; i < 150; i++)); do
    [ -n "$(comm -13 <(echo "$before") <(shown_windows))" ] && break
    sleep 0.1
  done
  [ -n "$(comm -13 <(echo "$before") <(shown_windows))" ] || fail "the menu of $2 did not open"
  xdotool key --clearmodifiers "$3"
}

# Makes the test's scratch folder $work with Voxtra's settings home in it, and leaves leak reports
# to the unit tests: the toolkit's own caches live to the end of the process.
voxtra_scratch() {
  work=$(mktemp -d)
  export QUELLION_HOME="$work/home"
  export ASAN_OPTIONS=detect_leaks=0
  mkdir -p "$QUELLION_HOME"
}

# Voxtra's settings store $1 as an earlier run left it (made when missing, mode 0600): the values
# of the profile key $2, given as rows "('Name', type, data), ..." (type 1 text, 4 dword).
voxtra_profile_values() {
  local store=$1 key=$2 rows=$3
  mkdir -p "$(dirname "$store")"
  sqlite3 "$store" <<SQL
CREATE TABLE IF NOT EXISTS keys(path TEXT NOT NULL COLLATE NOCASE PRIMARY KEY) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS vals(key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL,
  data, PRIMARY KEY(key, name));
INSERT OR IGNORE INTO keys VALUES('SOFTWARE'), ('Software\Quellion Applications'),
  ('Software\Quellion Applications\Strovik3D'), ('$key');
INSERT OR REPLACE INTO vals SELECT '$key', column1, column2, column3 FROM (VALUES $rows);
SQL
  chmod 600 "$store"
}

# Runs the test again on a session bus of its own, which the accessibility bus hangs on; called
# with the test's arguments before anything is started.
own_session_bus() {
  if [ -z "${GUI_TEST_SESSION:-}" ]; then
    GUI_TEST_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
  fi
}

# Prints the accessibility bus launcher's path, or fails where there is none.
accessibility_bus_launcher() {
  local launcher
  launcher=$(dpkg -L at-spi2-core 2>/dev/null | grep '/at-spi-bus-launcher$' | head -1 || true)
  [ -n "$launcher" ] && [ -x "$launcher" ] && echo "$launcher"
}

# Starts the accessibility bus (ended with the test; its output in $work/bus.txt) and waits up to
# 10 s for it to answer; fails when it does not.
start_accessibility_bus() {
  local launcher=$1 bus i
  setsid "$launcher" --launch-immediately >"$work/bus.txt" 2>&1 &
  bus=$!
  at_exit "stop_job -$bus"
  for ((i = 0; i < 100; i++)); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# A screen of the test's own, $1 (WIDTHxHEIGHT) in size, as $DISPLAY; ended with the test. Needs
# $work. It never starts afresh when its last client goes (a program that connected meanwhile
# could find no display).
own_screen() {
  Xvfb -displayfd 5 -screen 0 "$1x24" -nolisten tcp -noreset 5>"$work/display" >"$work/xvfb.txt" 2>&1 &
  at_exit "stop_job $!"
  wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.txt")"
  export DISPLAY=":$(head -n 1 "$work/display")"
  # The program is started only on a screen that answers.
  wait_for 10 xdpyinfo >/dev/null 2>&1 ||
    fail "the screen $DISPLAY does not answer: $(cat "$work/xvfb.txt")"
}

# How a Voxtra window test that reads the program through the accessibility bus begins: called
# with its options, "--" and the test's arguments, before anything else is started. Without a
# display to run on, the test is skipped; it then runs on a session bus of its own, in the scratch
# folder $work, with the toolkit's accessibility bridge on.
#   --screen WxH    a screen of its own of that size where Xvfb is installed, else the display given
#   --log           a failure shows the program's output, $work/out.txt
#   --home          HOME is $work, so what the program keeps in the home folder is the test's own
#   --bus           starts the accessibility bus; the test fails, with the bus's output, without it
#   --bus-optional  starts the accessibility bus; the test goes on without it
voxtra_window_test() {
  local screen="" log="" home="" bus="" launcher
  while [ "$1" != "--" ]; do
    case $1 in
      --screen) screen=$2; shift ;;
      --log) log=1 ;;
      --home) home=1 ;;
      --bus) bus=needed ;;
      --bus-optional) bus=optional ;;
      *) fail "voxtra_window_test: no option $1" ;;
    esac
    shift
  done
  shift
  if [ -z "${DISPLAY:-}" ] && { [ -z "$screen" ] || ! command -v Xvfb >/dev/null; }; then
    echo "no display; run under xvfb-run"
    exit 77
  fi
  own_session_bus "$@"

  voxtra_scratch
  if [ -n "$log" ]; then fail_log="$work/out.txt"; fi
  unset NO_AT_BRIDGE
  if [ -n "$home" ]; then export HOME="$work"; fi
  if [ -n "$screen" ] && command -v Xvfb >/dev/null; then own_screen "$screen"; fi

  if [ "$bus" = needed ]; then
    launcher=$(accessibility_bus_launcher) || fail "no at-spi-bus-launcher"
    start_accessibility_bus "$launcher" || fail "the accessibility bus did not start: $(cat "$work/bus.txt")"
  elif [ "$bus" = optional ]; then
    launcher=$(accessibility_bus_launcher) || fail "no at-spi-bus-launcher"
    start_accessibility_bus "$launcher" || true
  fi
}
