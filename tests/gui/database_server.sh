# shellcheck shell=bash
# What a window test of Voxtra against the fake database server needs: the server on loopback,
# named in Voxtra's profile, and Voxtra started so that it trusts the server's own certificate.
# Sourced after helpers.sh; each function runs once voxtra_window_test has made $work.
# Voxtra trusts the certificate through a mount namespace of its own, in which the certificate
# stands in for the system's list; without user namespaces the test is skipped.

database_ca=/etc/ssl/certs/ca-certificates.crt

# Skips the test where no mount namespace can stand the certificate in for the system's list.
need_database_trust() {
  : >"$work/probe"
  if [ ! -f "$database_ca" ] ||
    ! unshare -c -m --keep-caps sh -c "mount --bind '$work/probe' '$work/probe'" 2>/dev/null; then
    echo "no user and mount namespaces here"
    exit 77
  fi
}

# Starts the server (ended with the test) in the folder $database_server, answering its requests
# in order with status 200 and the files given, sets $port, and names the server in Voxtra's
# profile.
#   start_database_server <fake_database_server> <body file>...
start_database_server() {
  local fake=$1
  shift
  database_server="$work/server"
  mkdir -p "$database_server"
  "$fake" "$database_server" "$@" >"$work/server.txt" 2>&1 &
  at_exit "stop_job $!"
  wait_for 10 test -s "$database_server/port" || fail "the fake server did not start: $(cat "$work/server.txt")"
  port=$(cat "$database_server/port")
  local config="$QUELLION_HOME/config/quellion"
  mkdir -p "$config"
  chmod 700 "$QUELLION_HOME/config"
  /usr/bin/python3 - "$config/settings.db" "$port" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript(
    "CREATE TABLE IF NOT EXISTS keys(path TEXT NOT NULL COLLATE NOCASE PRIMARY KEY) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS vals(key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,"
    " type INTEGER NOT NULL, data, PRIMARY KEY(key, name));")
general = "Software\\Quellion Applications\\Strovik3D\\General"
for path in ("Software", "Software\\Quellion Applications", "Software\\Quellion Applications\\Strovik3D", general):
    db.execute("INSERT OR IGNORE INTO keys(path) VALUES(?)", (path,))
db.execute("INSERT OR REPLACE INTO vals VALUES(?, ?, 1, ?)",
           (general, "sGeophysicalDatabaseServer", "https://127.0.0.1:" + sys.argv[2]))
db.commit()
PY
  chmod 600 "$config/settings.db"
}

# Starts Voxtra on the model in $work, trusting the server, with its output in $work/out.txt;
# sets $pid.
#   start_voxtra_trusting_database <voxtra> <model>
start_voxtra_trusting_database() {
  cd "$work"
  # shellcheck disable=SC2016
  unshare -c -m --keep-caps sh -c 'mount --bind "$1" "$2" && exec "$3" "$4"' sh \
    "$database_server/server.pem" "$database_ca" "$1" "$2" >"$work/out.txt" 2>&1 &
  pid=$!
}
