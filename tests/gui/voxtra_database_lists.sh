#!/usr/bin/env bash
# The upload command of the real program against a fake database server on loopback that lists
# 20,000 users and 20,000 projects and answers the upload with 10,000 lines: the database dialog
# opens, its lists drop down, typing narrows the user list to the right names, two users picked in
# turn each list their own projects, the second user and the project picked from its list reach
# the upload, and the reply box shows the reply's head and fits the screen.
#   voxtra_database_lists.sh <voxtra> <make_md3_fixture> <fake_database_server>
# The program trusts the server's own certificate through a mount namespace of its own, in which
# that certificate stands in for the system's list; without user namespaces the test is skipped.
set -euo pipefail
voxtra=$1
make_fixture=$2
fake_server=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"
source "$here/database_server.sh"

for tool in xdotool xwininfo xdpyinfo bc unshare dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
voxtra_window_test -- "$@"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CACHE_HOME="$work/home/.cache"
export XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
ca=/etc/ssl/certs/ca-certificates.crt
: >"$work/probe"
if [ ! -f "$ca" ] || ! unshare -c -m --keep-caps sh -c "mount --bind '$work/probe' '$work/probe'" 2>/dev/null; then
  echo "no user and mount namespaces here"
  exit 77
fi

model="$work/model.md3"
"$make_fixture" "$model" 20 20 1
data="$work/data"
server="$work/server"
mkdir -p "$data" "$server"
/usr/bin/python3 - "$data" <<'PY'
import os, sys
d = sys.argv[1]
def put(name, text):
    with open(os.path.join(d, name), "w", newline="") as f:
        f.write(text)
put("signin", "<user><user_id>1</user_id><user_name>ann</user_name></user>")
put("users", "<?xml version=\"1.0\"?><users>" + "".join(
    "<user><user_id>%d</user_id><user_name>Surveyor %d</user_name></user>" % (i, i) for i in range(1, 20001))
    + "</users>")
put("projects", "<projects>" + "".join(
    "<project><project_id>%d</project_id><project_name>Project %d</project_name></project>" % (i, i)
    for i in range(1, 20001)) + "</projects>")
# The projects of the users picked later: fewer, each user's own, their ids not their places.
for user, count in ((1999, 40), (2000, 12)):
    put("projects-%d" % user, "<projects>" + "".join(
        "<project><project_id>%d</project_id><project_name>Site %d-%02d</project_name></project>"
        % (user * 100 + k, user, k) for k in range(1, count + 1)) + "</projects>")
put("status", "ok")
# Each line turned around by a direction override, which the box must not show.
put("reply", "".join("<p>Registered row %05d: model stored under project 7 \u202eevil\u202c</p>\r\n" % i
                     for i in range(1, 10001)))
PY
start_database_server "$fake_server" "$data/signin" "$data/users" "$data/projects" "$data/projects-1999" \
  "$data/projects-2000" "$data/status" "$data/reply"
server=$database_server

launcher=$(accessibility_bus_launcher) || fail "no at-spi-bus-launcher"
start_accessibility_bus "$launcher" || true

cd "$work"
fail_log="$work/out.txt"
# shellcheck disable=SC2016
unshare -c -m --keep-caps sh -c 'mount --bind "$1" "$2" && exec "$3" "$4"' sh "$server/server.pem" "$ca" \
  "$voxtra" "$model" >"$work/out.txt" 2>&1 &
pid=$!
box=$(wait_window '^Strovik3D$' 20) || fail "no message after reading the model"
press "$box" Return
wait_gone '^Strovik3D$' "$box" || fail "the model's message stayed"
wait_window '^model\.md3 - Strovik3D$' 20 >/dev/null || fail "the main window did not show the model file"

# One step of the accessibility script, a fresh process each.
drive() {
  timeout 150 /usr/bin/python3 -u "$here/voxtra_database_lists.py" "$pid" "$server" "$@" ||
    fail "the step '$*' did not hold"
}
drive row >/dev/null
wait_window '^Username and password$' 60 >/dev/null || fail "no sign-in dialog"
started=$(date +%s.%N)
drive sign-in >/dev/null
dialog=$(wait_window '^Database information$' 120) || fail "no database dialog after the sign-in"
echo "the database dialog opened $(echo "$(date +%s.%N) - $started" | bc) s after the sign-in"

drive lists "$dialog"
drive chosen >/dev/null

for name in "Investigation information" "Acquisition and analysis"; do
  w=$(wait_window "^$name\$" 30) || fail "no dialog '$name'"
  drive ok "$name" >/dev/null
  wait_gone "^$name\$" "$w" || fail "the dialog '$name' stayed"
done
question=$(wait_window '^Strovik3D$' 30) || fail "no question before the upload"
started=$(date +%s.%N)
drive yes >/dev/null
# The reply comes in a box of the question's title: the question has gone first.
wait_gone '^Strovik3D$' "$question" || fail "the question stayed after Yes"
timeout 150 /usr/bin/python3 "$here/voxtra_database_lists.py" "$pid" "$server" reply >"$work/reply.txt" 2>&1 ||
  fail "no box with the server's reply: $(cat "$work/reply.txt")"
echo "the reply box showed $(echo "$(date +%s.%N) - $started" | bc) s after the upload began"
reply=$(wait_window '^Strovik3D$' 10) || fail "no reply box window"
screen=$(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[2] }')
height=$(xwininfo -id "$reply" | awk '/Height:/ { print $2 }')
echo "the reply box is $height px tall on a screen of $screen px"
[ "$height" -le "$screen" ] || fail "the reply box is $height px tall"
if [ -n "${VOXTRA_SCREENSHOT_DIR:-}" ]; then
  xwd -silent -id "$reply" -out "$VOXTRA_SCREENSHOT_DIR/voxtra-upload-reply.xwd"
fi
# The server notes a request a moment after it has answered it.
uploaded() {
  grep -q '^POST /GeophysicalDatabase/registration_md3.php?.*&user_id=2000&project_id=200012&' \
    "$server/request-lines" 2>/dev/null
}
wait_for 10 uploaded || fail "the upload went out as: $(tail -n 1 "$server/request-lines")"
press "$reply" Return
wait_gone '^Strovik3D$' "$reply" || fail "the reply box stayed after Return"
echo "the database dialog took 20,000 users and projects, listed each user's own projects, and the reply box fits"
