#!/usr/bin/python3
"""Both programs started over a settings store that cannot keep settings: each says so once, in a
window, with the reason, before its main window; the text is read from the message box through
AT-SPI. A damaged store that was moved aside is told the same way, and so is one whose damage is
met only by a later call of the run (told in a window then, the main window perhaps first).

Usage: settings_store_message.py <voxtra|brannock> <program>; inside dbus-run-session with a
display. Screenshots of the message boxes go to $SETTINGS_SCREENSHOT_DIR when it is set."""
import os
import shutil
import subprocess
import sys
import tempfile

import sqlite3

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from atspi_support import application, find_all, press_window, wait_for  # noqa: E402

kind, program = sys.argv[1], sys.argv[2]
main_title = "^Untitled - Strovik3D$" if kind == "voxtra" else "^ Brannock$"
root = os.geteuid() == 0
children = []


def fail(text, home=None):
    print("FAIL: %s: %s" % (kind, text))
    if home and os.path.exists(os.path.join(home, "out.txt")):
        print(open(os.path.join(home, "out.txt"), errors="replace").read()[-3000:])
    for child in children:
        if child.poll() is None:
            child.kill()
    sys.exit(1)


def shown_texts(pid):
    """The texts of the labels the program shows now."""
    app = application(pid)
    if app is None:
        return []
    labels = find_all(app, lambda n: n.get_role() == Atspi.Role.LABEL and
                      n.get_state_set().contains(Atspi.StateType.SHOWING), [])
    return [n.get_name() for n in labels if n.get_name()]


def visible(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], capture_output=True, text=True)
    return found.stdout.split()


def make_store(kind_of_store, store):
    """Puts the case's store at `store`; the command prefix the program is started under."""
    folder = os.path.dirname(store)
    if kind_of_store == "folder":
        os.mkdir(store)
    elif kind_of_store == "fifo":
        os.mkfifo(store)
    elif kind_of_store == "device link":
        os.symlink("/dev/zero", store)
    elif kind_of_store == "foreign owner":
        open(store, "w").close()
        os.chmod(store, 0)
        os.chown(store, 54321, 54321)
    elif kind_of_store == "open folder":
        os.chmod(folder, 0o777)
    elif kind_of_store == "damaged":
        with open(store, "wb") as f:
            f.write(b"\x5a" * 8192)
        os.chmod(store, 0o600)
    elif kind_of_store == "damaged in use":
        # A sound first page (the schema) over torn value pages: the store opens, and the first
        # call that reaches a value finds the damage.
        db = sqlite3.connect(store)
        db.executescript("CREATE TABLE keys(path TEXT NOT NULL COLLATE NOCASE PRIMARY KEY) WITHOUT ROWID;"
                         "CREATE TABLE vals(key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,"
                         " type INTEGER NOT NULL, data, PRIMARY KEY(key, name));")
        key = "SOFTWARE\\Quellion Applications"
        db.execute("INSERT INTO keys(path) VALUES(?)", (key,))
        db.executemany("INSERT INTO vals(key, name, type, data) VALUES(?, ?, 1, ?)",
                       [(key, "n%03d" % i + "n" * 200, str(i)) for i in range(100)])
        db.commit()
        db.close()
        data = bytearray(open(store, "rb").read())
        data[4096:] = b"\x5a" * (len(data) - 4096)
        with open(store, "wb") as f:
            f.write(data)
        os.chmod(store, 0o600)
    elif kind_of_store == "full disk":
        # A file system of its own, filled, in a mount namespace of the program's own.
        return ["unshare", "-m", "sh", "-c",
                'mount -t tmpfs -o size=128k,mode=0700 tmpfs "$1" && '
                'dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null; shift; exec "$@"',
                "sh", folder]
    return []


# (store, words the message must hold); the stores met as damaged only in use are told when met.
told_in_use = {"damaged in use"}
cases = [
    ("folder", ["Settings cannot be kept", "cannot be used (it is a folder)"]),
    ("fifo", ["Settings cannot be kept", "cannot be used (it is a FIFO)"]),
    ("device link", ["Settings cannot be kept", "cannot be used (it is a symbolic link)"]),
    ("open folder", ["Settings cannot be kept", "cannot be used (its folder may be written by others)"]),
    ("damaged", ["was damaged; it was moved to", "and a new store was started."]),
    ("damaged in use", ["was damaged; it was moved to", "and a new store was started."]),
]
if root:
    cases.append(("foreign owner", ["Settings cannot be kept", "cannot be used (it belongs to another user)"]))
    if subprocess.run(["unshare", "-m", "true"]).returncode == 0:
        cases.append(("full disk", ["Settings cannot be kept", "the disk is full"]))

shots = os.environ.get("SETTINGS_SCREENSHOT_DIR")
for name, words in cases:
    home = tempfile.mkdtemp(prefix="settings-message-")
    config = os.path.join(home, "config", "quellion")
    os.makedirs(config, mode=0o700)
    os.chmod(os.path.join(home, "config"), 0o700)
    with open(os.path.join(config, "Brannock.ini"), "w", newline="") as f:
        f.write("[General]\r\nsQuellionServer=https://127.0.0.1:1\r\nsSecureStatusHost=127.0.0.1:1\r\n")
    store = os.path.join(config, "settings.db")
    prefix = make_store(name, store)
    env = dict(os.environ, QUELLION_HOME=home, ASAN_OPTIONS="detect_leaks=0")
    out = open(os.path.join(home, "out.txt"), "w")
    child = subprocess.Popen(prefix + [program], env=env, stdout=out, stderr=subprocess.STDOUT)
    children.append(child)
    try:
        said = wait_for(30, lambda: [t for t in shown_texts(child.pid) if all(w in t for w in words)])
        if not said:
            fail("%s: no message holding %s; shown: %s" % (name, words, shown_texts(child.pid)), home)
        if store not in said[0]:
            fail("%s: the message does not name the store: %s" % (name, said[0]), home)
        if name not in told_in_use and visible(main_title):
            fail("%s: the main window came before the message" % name, home)
        if shots:
            subprocess.run("xwd -root -silent | convert xwd:- '%s/%s-%s.png'" % (shots, kind, name.replace(" ", "-")),
                           shell=True)
        boxes = wait_for(10, lambda: [w for w in visible("^(Strovik3D|Brannock| Brannock)$")
                                      if w not in visible(main_title)])
        if not boxes:
            fail("%s: no message window" % name, home)
        if not press_window(boxes[0], "Return"):
            fail("%s: the message window did not take the focus" % name, home)
        if not wait_for(30, lambda: visible(main_title)):
            fail("%s: no main window after the message" % name, home)
        again = [t for t in shown_texts(child.pid) if "settings store" in t]
        if again:
            fail("%s: told more than once: %s" % (name, again), home)
        print("%s: %s told: %s" % (kind, name, said[0].replace("\n", " ")))
    finally:
        if child.poll() is None:
            child.kill()
        child.wait()
        out.close()
        subprocess.run(["chmod", "-R", "u+rwx", home])
        shutil.rmtree(home, ignore_errors=True)
print("PASS")
