#!/usr/bin/env bash
# The upload command of the real program against a fake database server on loopback that answers
# the upload with one line of 4 MiB: the reply's box shows the line's head cut with "...", and the
# box fits the screen.
#   voxtra_upload_reply.sh <voxtra> <make_md3_fixture> <fake_database_server>
set -euo pipefail
voxtra=$1
make_fixture=$2
fake_server=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"
source "$here/database_server.sh"

for tool in xdotool xwininfo xdpyinfo xwd unshare dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }
done
voxtra_window_test --screen 1600x1200 --log --home --bus -- "$@"
need_database_trust

model="$work/model.md3"
"$make_fixture" "$model" 20 20 1
data="$work/data"
mkdir -p "$data"
/usr/bin/python3 - "$data" <<'PY'
import os, sys
d = sys.argv[1]
def put(name, text):
    with open(os.path.join(d, name), "w", newline="") as f:
        f.write(text)
put("signin", "<user><user_id>1</user_id><user_name>ann</user_name></user>")
put("users", "<users><user><user_id>3</user_id><user_name>Surveyor</user_name></user></users>")
put("projects", "<projects><project><project_id>8</project_id><project_name>Dam</project_name>"
    "</project></projects>")
put("status", "ok")
# One line with nowhere to wrap, as a server that sends back a file or an encoded blob.
put("reply", "Stored:" + "0123456789abcdef" * (1 << 18) + "\r\n")
PY
start_database_server "$fake_server" "$data/signin" "$data/users" "$data/projects" "$data/status" \
  "$data/reply"
start_voxtra_trusting_database "$voxtra" "$model"
box=$(wait_window '^Strovik3D$' 20) || fail "no message after reading the model"
press "$box" Return
wait_gone '^Strovik3D$' "$box" || fail "the model's message stayed"
wait_window '^model\.md3 - Strovik3D$' 20 >/dev/null || fail "the main window did not show the model file"

# One step of the accessibility script, a fresh process each.
drive() {
  timeout 120 /usr/bin/python3 -u "$here/voxtra_upload_reply.py" "$pid" "$database_server" "$@" ||
    fail "the step '$*' did not hold"
}
drive row
wait_window '^Username and password$' 60 >/dev/null || fail "no sign-in dialog"
drive sign-in
dialog=$(wait_window '^Database information$' 60) || fail "no database dialog after the sign-in"
drive ok "Database information"
wait_gone '^Database information$' "$dialog" || fail "the database dialog stayed"
for name in "Investigation information" "Acquisition and analysis"; do
  w=$(wait_window "^$name\$" 30) || fail "no dialog '$name'"
  drive ok "$name"
  wait_gone "^$name\$" "$w" || fail "the dialog '$name' stayed"
done
question=$(wait_window '^Strovik3D$' 30) || fail "no question before the upload"
drive yes
wait_gone '^Strovik3D$' "$question" || fail "the question stayed"
# The box's text and its size are both told before either fails the test.
head=held
timeout 120 /usr/bin/python3 -u "$here/voxtra_upload_reply.py" "$pid" "$database_server" reply || head=failed
reply=$(wait_window '^Strovik3D$' 30) || fail "no reply box window"

read -r screen_width screen_height < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
geometry=$(xwininfo -id "$reply")
width=$(awk '/Width:/ { print $2 }' <<<"$geometry")
height=$(awk '/Height:/ { print $2 }' <<<"$geometry")
echo "the reply box is $width x $height px on a screen of $screen_width x $screen_height px"
if [ -n "${VOXTRA_SCREENSHOT_DIR:-}" ]; then
  xwd -silent -id "$reply" -out "$VOXTRA_SCREENSHOT_DIR/voxtra-upload-long-line.xwd"
fi
[ "$width" -le "$screen_width" ] && [ "$height" -le "$screen_height" ] ||
  fail "the reply box is $width x $height px on a screen of $screen_width x $screen_height px"
[ "$head" = held ] || fail "the reply box did not show the reply's head (above)"
# The server notes a request a moment after it has answered it.
uploaded() {
  grep -q '^POST /GeophysicalDatabase/registration_md3.php?.*&user_id=3&project_id=8&' \
    "$database_server/request-lines" 2>/dev/null
}
wait_for 10 uploaded || fail "the upload went out as: $(tail -n 1 "$database_server/request-lines")"
press "$reply" Return
wait_gone '^Strovik3D$' "$reply" || fail "the reply box stayed"
echo "the reply of one 4 MiB line showed as its head in a box that fits the screen"
