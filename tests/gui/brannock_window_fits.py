#!/usr/bin/python3
"""Brannock's main window on a screen 768 px tall, in every mode the user can reach from the
tallest one (partner database primary, usage sending on, so the user information shows): suite
primary, usage sending off, partner primary again, usage sending on again. In each the whole
window, title bar included, lies on the screen, every shown control lies inside it with no band
of empty window below the last, and the "User information" frame shows exactly when its rows do. BRANNOCK_SCREENSHOT_DIR, when set,
receives a screenshot of each mode.

Usage: brannock_window_fits.py <brannock program>; run inside dbus-run-session with a display."""
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
from PIL import Image  # noqa: E402

import atspi_support  # noqa: E402
from atspi_support import find_all, wait_for  # noqa: E402

program = sys.argv[1]
home = tempfile.mkdtemp(prefix="brannock-fits-")
config = os.path.join(home, "config", "quellion")
os.makedirs(config, mode=0o700)
with open(os.path.join(config, "Brannock.ini"), "w", newline="") as f:
    f.write("[General]\r\nsQuellionServer=https://127.0.0.1:1\r\nsSecureStatusHost=127.0.0.1:1\r\n")
shared = "SOFTWARE\\Quellion Applications"
store = sqlite3.connect(os.path.join(config, "settings.db"))
store.executescript(
    "CREATE TABLE keys(path TEXT NOT NULL COLLATE NOCASE PRIMARY KEY) WITHOUT ROWID;"
    "CREATE TABLE vals(key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,"
    " type INTEGER NOT NULL, data, PRIMARY KEY(key, name));")
for path in ("SOFTWARE", shared):
    store.execute("INSERT INTO keys(path) VALUES(?)", (path,))
for name, text in {"PRIMARY_DATABASE": "1", "bSendUserInformation": "1", "bQuellionServerUse": "1",
                   "bZAVServerUse": "1", "ZAVDB_URL": "https://127.0.0.1:1", "USE_SSL": "0"}.items():
    store.execute("INSERT INTO vals(key, name, type, data) VALUES(?, ?, 1, ?)", (shared, name, text))
store.commit()
store.close()
os.chmod(os.path.join(config, "settings.db"), 0o600)

out = open(os.path.join(home, "out.txt"), "w")
brannock = subprocess.Popen([program], env=dict(os.environ, QUELLION_HOME=home, ASAN_OPTIONS="detect_leaks=0"),
                            stdout=out, stderr=subprocess.STDOUT)
shots = os.environ.get("BRANNOCK_SCREENSHOT_DIR")


def fail(text):
    print("FAIL: " + text)
    print(open(os.path.join(home, "out.txt"), errors="replace").read()[-2000:])
    sys.exit(1)


def screen_size():
    info = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
    values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return int(values["Width"]), int(values["Height"])


def main_window():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^ Brannock$"], capture_output=True,
                           text=True).stdout.split()
    return found[0] if found else None


def frame(wid):
    """The window's box on the screen with the window manager's frame around it: x0, y0, x1, y1."""
    info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    w, h = int(values["Width"]), int(values["Height"])
    extents = subprocess.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], capture_output=True, text=True).stdout
    left = right = top = bottom = 0
    if "=" in extents:
        left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    return (x - left, y - top, x + w + right, y + h + bottom), (x, y, x + w, y + h)


def screenshot(name):
    data = subprocess.run(["xwd", "-silent", "-root"], capture_output=True, check=True).stdout
    header = struct.unpack(">25I", data[:100])
    size, width, height, order, bits, line, colours = (header[0], header[4], header[5], header[7], header[11],
                                                       header[12], header[19])
    pixels = data[size + 12 * colours:size + 12 * colours + line * height]
    raw = {(32, 0): "BGRX", (32, 1): "XRGB", (24, 0): "BGR", (24, 1): "RGB"}[(bits, order)]
    Image.frombytes("RGB", (width, height), pixels, "raw", raw, line).save(os.path.join(shots, name + ".png"))


def application():
    return atspi_support.application(brannock.pid)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def shown(test):
    app = application()
    return [] if app is None else find_all(app, lambda n: showing(n) and test(n), [])


def extents(node):
    r = node.get_extents(Atspi.CoordType.SCREEN)
    return (r.x, r.y, r.x + r.width, r.y + r.height)


def click(node):
    x0, y0, x1, y1 = extents(node)
    subprocess.run(["xdotool", "mousemove", str((x0 + x1) // 2), str((y0 + y1) // 2), "click", "1"])


CONTROLS = (Atspi.Role.PUSH_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON, Atspi.Role.TEXT,
            Atspi.Role.PASSWORD_TEXT, Atspi.Role.LABEL)


def settled():
    """The window's frame once two readings a moment apart agree."""
    wid = main_window()
    if not wid:
        return None
    first = frame(wid)
    time.sleep(0.2)
    return first if frame(wid) == first else None


def check(mode, user_rows):
    def state_reached():
        rows = shown(lambda n: n.get_role() == Atspi.Role.LABEL and n.get_name() == "Last (family)")
        return bool(rows) == user_rows
    if not wait_for(10, state_reached):
        fail("%s: the user information rows are %s" % (mode, "hidden" if user_rows else "shown"))
    boxes = wait_for(10, settled)
    if not boxes:
        fail("%s: the window did not settle" % mode)
    (fx0, fy0, fx1, fy1), (cx0, cy0, cx1, cy1) = boxes
    width, height = screen_size()
    if shots:
        screenshot(mode)
    if fy0 < 0 or fy1 > height or fx0 < 0 or fx1 > width:
        fail("%s: the window %s, title bar included, is not within the %dx%d screen" %
             (mode, (fx0, fy0, fx1, fy1), width, height))
    lowest = cy0
    for node in shown(lambda n: n.get_role() in CONTROLS):
        x0, y0, x1, y1 = extents(node)
        if x0 < cx0 or y0 < cy0 or x1 > cx1 or y1 > cy1:
            fail("%s: %s '%s' at %s lies outside the window %s" %
                 (mode, node.get_role_name(), node.get_name(), (x0, y0, x1, y1), (cx0, cy0, cx1, cy1)))
        lowest = max(lowest, y1)
    # The window follows what it shows: no band of empty room below the last row.
    if cy1 - lowest > 40:
        fail("%s: %d px of empty window below the last control" % (mode, cy1 - lowest))
    frames = shown(lambda n: n.get_name() == "User information" and n.get_role() != Atspi.Role.LABEL)
    if bool(frames) != user_rows:
        fail("%s: the 'User information' frame is %s" % (mode, "shown without its rows" if frames else "hidden"))
    print("%s: window %s on %dx%d" % (mode, (fx0, fy0, fx1, fy1), width, height))


def named(role, name):
    found = wait_for(10, lambda: shown(lambda n: n.get_role() == role and n.get_name() == name))
    if not found:
        fail("no shown %s '%s'" % (role.value_nick, name))
    return found[0]


try:
    if not wait_for(30, main_window):
        fail("no window named ' Brannock'")
    if not wait_for(20, application):
        fail("the program is not on the accessibility bus")
    check("partner-usage-on", True)
    click(shown(lambda n: n.get_role() == Atspi.Role.RADIO_BUTTON and n.get_name() != "ZAV")[0])
    check("suite-usage-on", True)
    click(named(Atspi.Role.CHECK_BOX, "Send usage information to 127.0.0.1:1 (encouraged)"))
    check("suite-usage-off", False)
    click(named(Atspi.Role.RADIO_BUTTON, "ZAV"))
    check("partner-usage-off", False)
    click(named(Atspi.Role.CHECK_BOX, "Send usage information to 127.0.0.1:1 (encouraged)"))
    check("partner-usage-on-again", True)
    print("PASS")
finally:
    if brannock.poll() is None:
        brannock.kill()
        brannock.wait()
    shutil.rmtree(home, ignore_errors=True)
