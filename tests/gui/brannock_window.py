#!/usr/bin/python3
"""Brannock's main window under a display, read and driven through AT-SPI and xdotool: the icon,
the primary-database radio buttons as one group, the rows after switching the primary
database back and forth, a partner sign-in without a user name (refused at once, with no
connection to the server), a partner sign-in against a server that never answers (the window keeps
answering and says the server did not answer), and Esc in the advanced options (the "Use SSL"
box keeps the value it was opened with; its "OK" takes the box).

Usage: brannock_window.py <brannock program>; run inside dbus-run-session with a display."""
import os
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import atspi_support  # noqa: E402
from atspi_support import find_all, keys, press_window, type_into, wait_for  # noqa: E402

program = sys.argv[1]
home = tempfile.mkdtemp(prefix="brannock-window-")
children = []


def fail(text):
    print("FAIL: " + text)
    out = os.path.join(home, "out.txt")
    if os.path.exists(out):
        print(open(out, errors="replace").read()[-3000:])
    sys.exit(1)


# A TLS server in name only: it takes the connection and never answers a byte.
silent = socket.socket()
silent.bind(("127.0.0.1", 0))
silent.listen(8)
held = []
threading.Thread(target=lambda: [held.append(silent.accept()) for _ in range(8)], daemon=True).start()
port = silent.getsockname()[1]

shared = "SOFTWARE\\Quellion Applications"
config = os.path.join(home, "config", "quellion")
os.makedirs(config, mode=0o700)
os.chmod(os.path.join(home, "config"), 0o700)
with open(os.path.join(config, "Brannock.ini"), "w", newline="") as f:
    f.write("[General]\r\nsQuellionServer=https://127.0.0.1:1\r\nsSecureStatusHost=127.0.0.1:1\r\n")
store_path = os.path.join(config, "settings.db")


def seed(values):
    db = sqlite3.connect(store_path)
    db.executescript(
        "CREATE TABLE IF NOT EXISTS keys(path TEXT NOT NULL COLLATE NOCASE PRIMARY KEY) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS vals(key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,"
        " type INTEGER NOT NULL, data, PRIMARY KEY(key, name));")
    for path in ("SOFTWARE", shared):
        db.execute("INSERT OR IGNORE INTO keys(path) VALUES(?)", (path,))
    for name, text in values.items():
        db.execute("INSERT OR REPLACE INTO vals(key, name, type, data) VALUES(?, ?, 1, ?)", (shared, name, text))
    db.commit()
    db.close()
    os.chmod(store_path, 0o600)


def stored(name):
    db = sqlite3.connect(store_path)
    row = db.execute("SELECT data FROM vals WHERE key = ? AND name = ?", (shared, name)).fetchone()
    db.close()
    return None if row is None else row[0]


seed({"USE_SSL": "0", "PRIMARY_DATABASE": "1", "ZAVDB_URL": "https://127.0.0.1:%d" % port})

env = dict(os.environ, QUELLION_HOME=home, ASAN_OPTIONS="detect_leaks=0")
out = open(os.path.join(home, "out.txt"), "w")
brannock = subprocess.Popen([program], env=env, stdout=out, stderr=subprocess.STDOUT)
children.append(brannock)


def cleanup():
    for child in children:
        if child.poll() is None:
            child.kill()
            child.wait()
    shutil.rmtree(home, ignore_errors=True)


try:
    def window_id():
        found = subprocess.run(["xdotool", "search", "--name", "^ Brannock$"], capture_output=True, text=True)
        return found.stdout.split()[0] if found.stdout.split() else None

    window = wait_for(30, window_id)
    if not window:
        fail("no window named ' Brannock'")

    # The window carries the program's icon.
    icon = subprocess.run(["xprop", "-id", window, "_NET_WM_ICON"], capture_output=True, text=True).stdout
    if "_NET_WM_ICON(CARDINAL)" not in icon:
        fail("the window has no icon: " + icon.strip())

    def application():
        return atspi_support.application(brannock.pid)

    def showing(node):
        return node.get_state_set().contains(Atspi.StateType.SHOWING)

    def named(role, name, shown=True):
        app = application()
        if app is None:
            return []
        return find_all(app, lambda n: n.get_role() == role and n.get_name() == name and
                        (not shown or showing(n)), [])

    def extents(node):
        r = node.get_extents(Atspi.CoordType.SCREEN)
        return (r.x, r.y, r.x + r.width, r.y + r.height)

    def click(node):
        x0, y0, x1, y1 = extents(node)
        subprocess.run(["xdotool", "mousemove", str((x0 + x1) // 2), str((y0 + y1) // 2), "click", "1"])

    def main_active():
        """The main window has the focus: a message over it has gone, and it takes clicks."""
        return find_all(application(), lambda n: n.get_name() == " Brannock" and
                        n.get_state_set().contains(Atspi.StateType.ACTIVE), [])


    if not wait_for(20, lambda: named(Atspi.Role.RADIO_BUTTON, "ZAV")):
        fail("the partner radio button is not shown")

    # The two radio buttons are one group, the partner's next after the suite's: GTK makes a group
    # one tab stop and moves within it by the arrow keys.
    suite_radio = wait_for(5, lambda: [n for n in find_all(application(), lambda n: n.get_role() == Atspi.Role.RADIO_BUTTON, [])
                                       if n.get_name() != "ZAV"])
    partner_radio = named(Atspi.Role.RADIO_BUTTON, "ZAV")[0]
    suite_radio = suite_radio[0]
    def has(node, state):
        return node.get_state_set().contains(state)

    click(suite_radio)
    if not wait_for(10, lambda: has(suite_radio, Atspi.StateType.CHECKED)):
        fail("a click on the suite's radio button did not tick it")
    suite_radio.get_component_iface().grab_focus()
    if not keys(suite_radio, "Down"):
        fail("the suite's radio button did not take the focus")
    wait_for(5, lambda: has(partner_radio, Atspi.StateType.FOCUSED))
    if not partner_radio.get_state_set().contains(Atspi.StateType.FOCUSED):
        focused = find_all(application(), lambda n: n.get_state_set().contains(Atspi.StateType.FOCUSED), [])
        fail("Down from the suite's radio button went to %s" % [(f.get_role_name(), f.get_name()) for f in focused])

    # Partner, suite, partner, suite: no shown row lies over another.
    def shown_passwords():
        return [n for n in find_all(application(), lambda n: n.get_role() == Atspi.Role.PASSWORD_TEXT and showing(n), [])]

    for radio in (partner_radio, suite_radio, partner_radio, suite_radio):
        click(radio)
        wait_for(5, lambda: has(radio, Atspi.StateType.CHECKED) and len(shown_passwords()) == 1)
    password = shown_passwords()
    if len(password) != 1:
        fail("expected one shown password field, found %d" % len(password))
    a, b = extents(password[0]), extents(partner_radio)
    if a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]:
        fail("the Password row %s overlaps the partner radio %s" % (a, b))

    # A partner sign-in against the silent server: the window keeps answering while it waits.
    click(partner_radio)
    wait_for(5, lambda: has(partner_radio, Atspi.StateType.CHECKED) and len(named(Atspi.Role.PUSH_BUTTON, "Log in")) == 1)
    log_in = named(Atspi.Role.PUSH_BUTTON, "Log in")
    if len(log_in) != 1:
        fail("expected one shown 'Log in' button, found %d" % len(log_in))

    # Without a user name no server is asked: the message says why, and the server sees nothing.
    click(log_in[0])

    def said_empty_name():
        return find_all(application(), lambda n: "The user name is empty." in (n.get_name() or ""), [])

    if not wait_for(20, said_empty_name):
        fail("no message that the user name is empty")
    if "The server did not answer." in " ".join(n.get_name() for n in said_empty_name()):
        fail("the message for an empty user name speaks of the server")
    # A second for a connection to come, if one was made.
    wait_for(1, lambda: held)
    if held:
        fail("the sign-in without a user name reached the server")
    ok = wait_for(5, lambda: named(Atspi.Role.PUSH_BUTTON, "OK"))
    if not ok:
        fail("the empty-name message has no OK button")
    click(ok[0])
    if not wait_for(20, lambda: not said_empty_name()):
        fail("the empty-name message stayed after its OK")
    if not wait_for(20, main_active):
        fail("the main window did not take the focus back after the message")

    # The partner's user name row: the one shown text field on the password's line or above it.
    password_field = shown_passwords()[0]
    fields = [n for n in find_all(application(), lambda n: n.get_role() == Atspi.Role.TEXT and showing(n), [])
              if extents(n)[1] <= extents(password_field)[1]]
    if not fields:
        fail("no partner user name field")
    user_field = max(fields, key=lambda n: extents(n)[1])
    click(user_field)
    if not type_into(user_field, "zed"):
        fail("the partner user name field did not take the focus")
    wait_for(5, lambda: user_field.get_text_iface().get_text(0, -1) == "zed")
    if user_field.get_text_iface().get_text(0, -1) != "zed":
        fail("the partner user name field holds %r" % user_field.get_text_iface().get_text(0, -1))

    x0, y0, x1, y1 = extents(log_in[0])
    started = time.time()
    subprocess.run(["xdotool", "mousemove", str((x0 + x1) // 2), str((y0 + y1) // 2), "click", "1"])

    def wait_window():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Brannock$"], capture_output=True,
                               text=True)
        return found.stdout.split()

    if not wait_for(5, wait_window):
        fail("no wait window during the sign-in")
    # The window is asked while the sign-in waits on the server, which has the connection.
    wait_for(10, lambda: held)
    for _ in range(5):
        asked = time.time()
        names = [n.get_name() for n in named(Atspi.Role.PUSH_BUTTON, "Advanced options", shown=False)]
        if time.time() - asked > 1.5 or not names:
            fail("the program took %.1f s to answer during the sign-in" % (time.time() - asked))
        time.sleep(0.5)
    if time.time() - started > 12:
        fail("the checks during the sign-in took too long to tell anything")
    if not wait_for(40, lambda: held):
        fail("the silent server saw no connection")

    def said_no_answer():
        return find_all(application(), lambda n: "The server did not answer." in (n.get_name() or ""), [])

    if not wait_for(40, said_no_answer):
        fail("no message that the server did not answer")
    took = time.time() - started
    if took > 35:
        fail("the sign-in waited %.0f s" % took)
    ok = wait_for(5, lambda: named(Atspi.Role.PUSH_BUTTON, "OK"))
    if not ok:
        fail("the message has no OK button")
    click(ok[0])
    # A slow build (the sanitizers) may still be closing the message: the main window takes
    # clicks only once it has gone.
    if not wait_for(20, lambda: not said_no_answer()):
        fail("the message stayed after its OK")
    if not wait_for(20, main_active):
        fail("the main window did not take the focus back after the message")

    # Advanced options: Esc keeps the opened value, its "OK" takes the box.
    for key, expected in (("Escape", "0"), (None, "1")):
        opener = wait_for(10, lambda: named(Atspi.Role.PUSH_BUTTON, "Advanced options"))
        if not opener:
            fail("the main window does not show its 'Advanced options' button")
        click(opener[0])
        box = wait_for(20, lambda: named(Atspi.Role.CHECK_BOX, "Use SSL to access to server"))
        if not box:
            fail("the advanced options did not open")
        ticked = has(box[0], Atspi.StateType.CHECKED)
        click(box[0])
        wait_for(5, lambda: has(box[0], Atspi.StateType.CHECKED) != ticked)
        if key:
            options = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Advanced options$"],
                                     capture_output=True, text=True).stdout.split()
            if not options:
                fail("no window named 'Advanced options'")
            if not press_window(options[-1], key):
                fail("the advanced options did not take the focus")
        else:
            click([n for n in named(Atspi.Role.PUSH_BUTTON, "OK")][0])
        if not wait_for(10, lambda: not named(Atspi.Role.CHECK_BOX, "Use SSL to access to server")):
            fail("the advanced options did not close")
        wait_for(5, lambda: stored("USE_SSL") == expected)
        if stored("USE_SSL") != expected:
            fail("after %s USE_SSL is %r, not %r" % (key or "OK", stored("USE_SSL"), expected))
    print("PASS")
finally:
    cleanup()
