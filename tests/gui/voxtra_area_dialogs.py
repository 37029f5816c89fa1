"""Runs the area and origin dialogs of the running program through the accessibility bus.

    voxtra_area_dialogs.py <pid> <window id> <work folder>

The program has make_md3_fixture's 80 x 60 x 10 model of 5 m cells (0..400 x 0..300) open in the
plan; <work>/sites.pvs holds two soundings at (10, 20) and (30, 40) whose elevation ranges the
file does not give. Checks:
- opening the soundings builds the topography; cancelled in "Model size" it leaves the picture
  as it was and the model's origin at (0, 0), not at the soundings' corner;
- "Create topography or 2D data" again: the area dialog refuses an x min of -1e308 while it stays
  open, with the value as typed, and the build cancelled in "Model size" leaves the picture;
- "Show XY origin " refuses -1e308 in the same way, then takes (1000, 5000): the cells stay in the
  frame, their footprint as before, and the dialog shows the new origin next time.
Screenshots are left in the work folder as shot-*.xwd. Exits 1 with FAIL lines.
"""

import os
import re
import subprocess
import sys
import time
import warnings

import gi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
warnings.simplefilter("ignore", DeprecationWarning)

import atspi_support  # noqa: E402
from atspi_support import (Atspi, application, below, check, children, edits, end_detached,  # noqa: E402
                           failures, find_all, gone, has, labels, main_window, screenshot, wait_for)

pid, window, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
root, frame = main_window(pid)
main_title = frame.get_name()
menubar = below(frame, Atspi.Role.MENU_BAR)[0]
panes = below(frame, Atspi.Role.SCROLL_PANE)
if len(panes) != 1:
    raise SystemExit(f"FAIL: {len(panes)} scroll panes")
e = panes[0].get_component_iface().get_extents(Atspi.CoordType.WINDOW)
inner = (e.x, e.y, e.width - 20, e.height - 20)  # without the scroll bars' strips


def shot(keep=None):
    """The drawing area as rows of 24-bit colours; `keep` names a copy left in the work folder."""
    path = f"{work}/shot.xwd"
    rows = screenshot(window, path)
    if keep:
        subprocess.run(["cp", path, f"{work}/shot-{keep}.xwd"], check=True)
    x, y, w, h = inner
    return [[p & 0xffffff for p in row[x:x + w]] for row in rows[y:y + h]]


def settled(keep=None, seconds=20):
    """The picture once two shots half a second apart agree."""
    last = shot()
    end = time.time() + seconds
    while time.time() < end:
        time.sleep(0.5)
        now = shot()
        if now == last:
            return shot(keep) if keep else now
        last = now
    return last


def footprint(picture):
    """The count and bounding box of the coloured (cell) pixels."""
    xs, ys, n = [], [], 0
    for y, row in enumerate(picture):
        for x, p in enumerate(row):
            r, g, b = p >> 16, (p >> 8) & 0xff, p & 0xff
            if max(r, g, b) - min(r, g, b) > 60:
                n += 1
                xs.append(x)
                ys.append(y)
    return (n, min(xs), max(xs), min(ys), max(ys)) if n else (0, 0, 0, 0, 0)


def run_row(title, row):
    return atspi_support.run_row(pid, menubar, title, row)


def act_detached(*where):
    atspi_support.act_detached(pid, *where)


def windows():
    try:
        return [w for w in children(application(pid) or root)
                if w.get_name() != main_title and has(w, Atspi.StateType.SHOWING)]
    except gi.repository.GLib.GError:
        return []


def alone(seconds=20):
    """Waits until the program shows no window but its main one: its dialogs have gone."""
    check(wait_for(seconds, lambda: not [w for w in children(application(pid) or root) if w.get_name() != main_title
                                         and w.get_state_set().contains(Atspi.StateType.SHOWING)]),
          f"windows stayed open: {[w.get_name() for w in windows()]}")


def next_window(test=lambda w: True, seconds=20):
    """The newest window of the program, besides the main frame, that passes the test."""
    def newest():
        found = [w for w in windows() if test(w)]
        return found[-1] if found else None
    return wait_for(seconds, newest)


def press(w, button, text=""):
    name = w.get_name()
    act_detached("button", name, text, button)


def text_of(node):
    t = node.get_text_iface()
    return t.get_text(0, t.get_character_count())


def put(node, text):
    node.get_editable_text_iface().set_text_contents(text)


def is_area(w):
    return w.get_name() == "Min. and max. area" and bool(edits(w))


def answer_messages_until(test, what, seconds=30):
    """Presses OK in every message box until a window passing the test shows; the texts told."""
    told = []
    end = time.time() + seconds
    while time.time() < end:
        w = next_window(seconds=2)
        if w is None:
            continue
        # A window may leave the bus between being seen and being read: the next one is awaited.
        try:
            if test(w):
                return w, told
            if below(w, Atspi.Role.PUSH_BUTTON, "OK") and not edits(w):
                told.append(labels(w))
                press(w, "OK")
                wait_for(10, lambda: gone(w))
        except gi.repository.GLib.GError:
            continue
    check(False, f"no {what}; messages: {told}")
    return None, told


def window_shots(title, name):
    """Each window so titled (the dialog and its message), left in the work folder as
    shot-<name>-<n>.xwd."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$"],
                         capture_output=True, text=True).stdout.split()
    for n, i in enumerate(ids):
        subprocess.run(["xwd", "-silent", "-id", i, "-out", f"{work}/shot-{name}-{n}.xwd"], check=False)


def refused(dialog, node, typed, message, name):
    """Types a value no model can have and presses OK: the message must come while the dialog
    stays open; its OK closes only the message."""
    before = text_of(node)
    put(node, typed)
    check(wait_for(10, lambda: text_of(node) == typed), f"the box holds {text_of(node)!r}, not {typed!r}")
    window_shots(dialog.get_name(), name + "-typed")
    press(dialog, "OK")
    box = next_window(lambda w: message in labels(w), 10)
    if check(box is not None, f"no message {message!r} after {typed}; windows: "
             f"{[(w.get_name(), labels(w)) for w in windows()]}"):
        check(has(dialog, Atspi.StateType.SHOWING), "the dialog closed with the message")
        window_shots(dialog.get_name(), name)
        press(box, "OK", message)
        check(wait_for(10, lambda: gone(box)), "the message did not close")
        check(has(dialog, Atspi.StateType.SHOWING), "the dialog closed after the message")
    put(node, before)


def origin_shown():
    """The origin the "Show XY origin " dialog proposes; the dialog is cancelled."""
    if not run_row("Model", "Show XY origin"):
        return None
    d = next_window(is_area)
    if not check(d is not None, "no origin dialog"):
        return None
    boxes = edits(d)
    values = tuple(float(text_of(b)) for b in boxes[:2])
    press(d, "Cancel")
    check(wait_for(10, lambda: gone(d)), "the origin dialog did not close")
    return values


plan = settled("plan")
first = footprint(plan)
after = plan


def title(picture):
    """The plane's title line, "Z plane : N = 0 (-5.0 to 0.0 m)", without the section count."""
    return [row[:400] for row in picture[:30]]

print(f"the plan's cells: {first[0]} pixels in x {first[1]}..{first[2]}, y {first[3]}..{first[4]}", flush=True)

# ---- The soundings: their topography cancelled in "Model size" changes nothing. ----
if run_row("File", "Open a dispersion curve file (.pvs : 3D data from Brevka)"):
    chooser = next_window(lambda w: w.get_role() == Atspi.Role.FILE_CHOOSER or
                          bool(below(w, Atspi.Role.FILE_CHOOSER)))
    if check(chooser is not None, "no file dialog for the dispersion-curve file; windows: "
             f"{[(w.get_name(), w.get_role_name()) for w in windows()]}"):
        # The chooser opens in the working folder: the file's row is double-clicked.
        cell = wait_for(10, lambda: (find_all(chooser, lambda n: n.get_name() == "sites.pvs", []) + [None])[0])
        if check(cell is not None, "the file dialog does not list sites.pvs"):
            r = cell.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
            subprocess.run(["xdotool", "mousemove", str(r.x + r.width // 2), str(r.y + r.height // 2),
                            "click", "--repeat", "2", "--delay", "80", "1"], check=False)
        area, told = answer_messages_until(is_area, "area dialog after the soundings")
        print(f"told before the area: {told}", flush=True)
        if area is not None:
            press(area, "OK")
            size = next_window(lambda w: w.get_name() == "Model size")
            if check(size is not None, "no Model size dialog"):
                press(size, "Cancel")
                check(wait_for(10, lambda: gone(size)), "Model size did not close")
        alone()
        after = settled("soundings-cancelled")
        # The import loads the standard colour scale and counts its data set; the title, the axes
        # and the cells' place are the model's and stay.
        check(title(after) == title(plan) and footprint(after)[1:] == first[1:],
              "the cancelled topography of the soundings changed the model's title or the cells' place")
        check(origin_shown() == (0.0, 0.0), "the cancelled topography moved the model's origin")

# ---- Create topography again: the area dialog refuses -1e308 as typed; Cancel changes nothing. ----
if run_row("File", "Create topography or 2D data"):
    area, told = answer_messages_until(is_area, "area dialog of Create topography")
    print(f"told before the area: {told}", flush=True)
    if area is not None:
        boxes = edits(area)
        check(len(boxes) >= 4, f"the area dialog shows {len(boxes)} boxes to edit")
        refused(area, boxes[0], "-1e308",
                "No model can have this area: the coordinate x min (-1e+308) is beyond 1e+12.", "area-refused")
        press(area, "OK")
        size = next_window(lambda w: w.get_name() == "Model size")
        if check(size is not None, "no Model size dialog after the area"):
            press(size, "Cancel")
            check(wait_for(10, lambda: gone(size)), "Model size did not close")
    alone()
    # No repaint follows a cancel: what the dialogs uncovered was painted while they were open.
    # Those partial paints may leave a seam of a grid line's length (a few dozen pixels).
    cancelled = settled("topography-cancelled")
    changed = sum(p != q for r1, r2 in zip(cancelled, after) for p, q in zip(r1, r2))
    print(f"{changed} pixels differ from the picture before Create topography", flush=True)
    check(title(cancelled) == title(after) and footprint(cancelled)[1:] == footprint(after)[1:] and
          changed <= 200, f"the cancelled Create topography changed the picture ({changed} pixels)")
    check(origin_shown() == (0.0, 0.0), "the cancelled Create topography moved the model's origin")

# ---- The origin: -1e308 refused as typed; (1000, 5000) keeps the cells in the frame. ----
if run_row("Model", "Show XY origin"):
    d = next_window(is_area)
    if check(d is not None, "no origin dialog"):
        boxes = edits(d)
        refused(d, boxes[0], "-1e308", "No model can have this origin: the coordinate x min (-1e+308) is beyond 1e+12.",
                "origin-refused")
        put(boxes[0], "1000")
        put(boxes[1], "5000")
        press(d, "OK")
        check(wait_for(10, lambda: gone(d)), "the origin dialog did not close on OK")
        alone()
        moved = settled("origin-moved")
        now = footprint(moved)
        print(f"the cells after the origin: {now[0]} pixels in x {now[1]}..{now[2]}, y {now[3]}..{now[4]}",
              flush=True)
        last = footprint(after)
        check(abs(now[0] - last[0]) <= last[0] // 20 and now[1:] == last[1:],
              f"the cells left their place in the frame: {last} before, {now} after")
        check(origin_shown() == (1000.0, 5000.0), "the origin dialog does not show the new origin")

end_detached()
sys.exit(1 if failures else 0)
