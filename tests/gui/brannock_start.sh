#!/usr/bin/env bash
# Brannock's program on the display it finds: its main dialog " Brannock" appears, the suite
# server (a plain status page on 127.0.0.1 named by Brannock's profile) is found running, and
# Esc, the Exit button's cancel, ends the program with 0.
# Usage: brannock_start.sh <brannock program>
set -uo pipefail
program=$1
source "$(dirname "$0")/helpers.sh"
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 77; }
command -v xdotool >/dev/null || { echo "no xdotool"; exit 77; }

work=$(mktemp -d)
home=$work
fail_log=$home/out.txt

# The suite server's status page, answering every POST with the running marker.
python3 - "$home/port" <<'PY' &
import http.server, sys
class Page(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        body = b"<p>QUELLION_SERVER_RUNNING</p>"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Page)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
import os
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
server.serve_forever()
PY
at_exit "stop_job $!"
wait_for 20 test -s "$home/port" || fail "the status page did not start"
port=$(cat "$home/port")

mkdir -p -m 700 "$home/config" "$home/config/quellion"
printf '[General]\r\nsQuellionServer=http://127.0.0.1:%s\r\n' "$port" > "$home/config/quellion/Brannock.ini"

export QUELLION_HOME=$home
export ASAN_OPTIONS=detect_leaks=0
"$program" > "$home/out.txt" 2>&1 &
pid=$!

window=""
find_window() { window=$(xdotool search --name '^ Brannock$' 2>/dev/null | head -n 1); [ -n "$window" ]; }
wait_for 30 find_window || fail "no window named ' Brannock'"

log="$home/data/quellion/brannock/QuellionServerLog.txt"
connected() { grep -q "^Response = 1 nRetry = 1$" "$log" 2>/dev/null; }
wait_for 30 connected || fail "the suite server was not found running"
grep -q "^http://127.0.0.1:$port/Quellion$" "$log" || fail "the log does not name the server URL"

press "$window" Escape
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_for 20 ended || fail "Esc did not end the program"
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || fail "the program ended with $rc"
echo "PASS"
