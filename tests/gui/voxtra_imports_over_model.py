"""Runs two imports over the running program's model through the accessibility bus.

    voxtra_imports_over_model.py <pid> <window id> <work folder>

The program has make_md3_fixture's georeferenced 40 x 30 x 16 model of 5 m cells (0..200 x
0..150) with its borehole and survey line open in the plan; <work>/line.pvs holds a refraction
section whose line has no plan ends, <work>/grid.txt a gridded topography of 21 x 16 points.
Checks:
- "Open a dispersion curve file" of the section, origin X = 500: the section is not added, and
  the picture (the survey line's stations, the axes) and the origin the dialog shows stay as
  they were;
- "Open gridded topography data": after the reader's count the import says that the model must
  be created again before its cells show and can be saved, and the cells are no longer drawn;
- the toolbar's Save then says the model cannot be saved, with both sizes.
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
                           failures, find_all, gone, has, labels, main_window, screenshot, steady,
                           wait_for)

pid, window, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
root, frame = main_window(pid)
main_title = frame.get_name()
menubar = below(frame, Atspi.Role.MENU_BAR)[0]
panes = below(frame, Atspi.Role.SCROLL_PANE)
if len(panes) != 1:
    raise SystemExit(f"FAIL: {len(panes)} scroll panes")
e = panes[0].get_component_iface().get_extents(Atspi.CoordType.WINDOW)
inner = (e.x, e.y, e.width - 20, e.height - 20)  # without the scroll bars' strips


def act_detached(*where):
    atspi_support.act_detached(pid, *where)


def run_row(title, row):
    atspi_support.run_row(pid, menubar, title, row)


def windows():
    try:
        return [w for w in children(application(pid) or root)
                if w.get_name() != main_title and has(w, Atspi.StateType.SHOWING)]
    except gi.repository.GLib.GError:
        return []


def next_window(test, seconds=20):
    """The newest window of the program, besides the main frame, that passes the test."""
    return wait_for(seconds, lambda: ([w for w in windows() if test(w)] or [None])[-1])


def is_message(w):
    return bool(below(w, Atspi.Role.PUSH_BUTTON, "OK")) and not edits(w)


def is_chooser(w):
    return w.get_role() == Atspi.Role.FILE_CHOOSER or bool(below(w, Atspi.Role.FILE_CHOOSER))


def is_origin(w):
    return w.get_name() == "Min. and max. area" and bool(edits(w))


def keep_window(title, name):
    """Leaves the picture of the window so titled in the work folder as shot-<name>.xwd (a dump of
    the whole screen shows a window without a frame black)."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$"],
                         capture_output=True, text=True).stdout.split()
    if ids:
        subprocess.run(["xwd", "-silent", "-id", ids[-1], "-out", f"{work}/shot-{name}.xwd"], check=False)


messages = []  # every message answered, in turn


def answer_messages(what, window_test=None, text_test=None, seconds=30):
    """Presses OK in every message box, in turn, until a window passing `window_test` shows or a
    message whose text passes `text_test` has been answered; the window and the texts told. Each
    message is left in the work folder as shot-message-<n>.xwd."""
    told = []
    end = time.time() + seconds
    while time.time() < end:
        w = next_window(lambda w: True, 2)
        if w is None:
            continue
        # A window may leave the bus between being seen and being read: the next one is awaited.
        try:
            if window_test is not None and window_test(w):
                return w, told
            message = is_message(w)
        except gi.repository.GLib.GError:
            continue
        if message:
            told.append(labels(w).strip())
            keep_window("Strovik3D", f"message-{len(messages)}")  # the message boxes' title
            messages.append(told[-1])
            act_detached("button", w.get_name(), "", "OK")
            wait_for(10, lambda: gone(w))
            if text_test is not None and text_test(told[-1]):
                return None, told
    check(False, f"no {what}; messages: {told}")
    return None, told


def pick_file(name):
    """Double-clicks the file's row in the file dialog that the running command opened."""
    chooser = next_window(is_chooser)
    if not check(chooser is not None, f"no file dialog for {name}; windows: {[w.get_name() for w in windows()]}"):
        return False
    def place():
        """Where the file's row shows, once the dialog has listed the folder and laid itself out."""
        cell = next((n for n in find_all(chooser, lambda n: n.get_name() == name, [])
                     if has(n, Atspi.StateType.SHOWING)), None)
        if cell is None:
            return None
        e = cell.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
        return (e.x, e.y, e.width, e.height) if e.width > 0 and e.height > 0 else None
    r = steady(20, place)
    if not check(r is not None, f"the file dialog does not show {name}"):
        return False
    subprocess.run(["xdotool", "mousemove", str(r[0] + r[2] // 2), str(r[1] + r[3] // 2),
                    "click", "--repeat", "2", "--delay", "80", "1"], check=False)
    return check(wait_for(20, lambda: gone(chooser)), f"the file dialog stayed after {name}")


def shot(keep=None):
    """The drawing area as rows of 24-bit colours; `keep` names a copy left in the work folder."""
    path = f"{work}/shot.xwd"
    rows = screenshot(window, path)
    if keep:
        subprocess.run(["cp", path, f"{work}/shot-{keep}.xwd"], check=True)
    x, y, w, h = inner
    return [[p & 0xffffff for p in row[x:x + w]] for row in rows[y:y + h]]


def settled(keep, seconds=20):
    """The picture once two shots half a second apart agree."""
    last = shot()
    end = time.time() + seconds
    while time.time() < end:
        time.sleep(0.5)
        now = shot()
        if now == last:
            break
        last = now
    return shot(keep)


def differing(a, b):
    return sum(p != q for r1, r2 in zip(a, b) for p, q in zip(r1, r2))


def coloured(picture):
    """The count of strongly coloured (cell) pixels."""
    return sum(max(r, g, b) - min(r, g, b) > 60 for row in picture
               for r, g, b in ((p >> 16, (p >> 8) & 0xff, p & 0xff) for p in row))


def origin_shown():
    """The origin the "Show XY origin " dialog proposes; the dialog is cancelled."""
    run_row("Model", "Show XY origin")
    d = next_window(is_origin)
    if not check(d is not None, "no origin dialog"):
        return None
    t = [b.get_text_iface() for b in edits(d)[:2]]
    values = tuple(float(i.get_text(0, i.get_character_count())) for i in t)
    act_detached("button", d.get_name(), "", "Cancel")
    check(wait_for(10, lambda: gone(d)), "the origin dialog did not close")
    return values


plan = settled("plan")
print(f"the plan: {coloured(plan)} coloured pixels", flush=True)
check(origin_shown() == (0.0, 0.0), "the model's origin is not (0, 0) at the start")

# ---- The section: not added, it leaves the origin and the picture as they were. ----
run_row("File", "Open a dispersion curve file (.pvs : 3D data from Brevka)")
if pick_file("line.pvs"):
    origin, told = answer_messages("origin dialog after the section", window_test=is_origin)
    check(told == ["# of models = 1 # of layers = 0 Dimension = 2"], f"told before the origin: {told}")
    if origin is not None:
        box = edits(origin)[0]
        box.get_editable_text_iface().set_text_contents("500")
        act_detached("button", origin.get_name(), "", "OK")
        check(wait_for(10, lambda: gone(origin)), "the origin dialog did not close on OK")
        _, told = answer_messages("message that the section was not added",
                                  text_test=lambda t: "The section was not added." in t)
        print(f"told after the origin: {told}", flush=True)
    after = settled("section-not-added")
    changed = differing(plan, after)
    print(f"{changed} pixels differ from the picture before the section", flush=True)
    # What the dialogs uncovered was painted while they were open: a seam may stay.
    check(changed <= 200, f"the section that was not added changed the picture ({changed} pixels)")
    check(origin_shown() == (0.0, 0.0), "the section that was not added moved the model's origin")

# ---- The gridded topography: the cells no longer fit, and the import says so. ----
run_row("File", "Open gridded topography data")
if pick_file("grid.txt"):
    wanted = ("The topography grid (21 x 16) replaces the model's lateral grid (40 x 30): create the model "
              "again (Model > Create model) before its cells show and it can be saved.")
    _, told = answer_messages("message after the topography", text_test=lambda t: "create the model again" in t)
    print(f"told after the topography: {told}", flush=True)
    check(len(told) == 2 and "n=336 nx=21 ny=16" in told[0] and wanted in told[1],
          f"the topography's messages: {told}")
    gridded = settled("topography")
    print(f"the plan after the topography: {coloured(gridded)} coloured pixels", flush=True)
    check(coloured(gridded) < coloured(plan) // 4, "the cells are still drawn over the new grid")

    # ---- File Save: refused, with both sizes. ----
    act_detached("tool", "Save")
    wanted = ("The model cannot be saved: its cells (40 x 30) do not fit the lateral grid (21 x 16). Create "
              "the model again first.")
    _, told = answer_messages("message after Save", text_test=lambda t: "cannot be saved" in t)
    print(f"told after Save: {told}", flush=True)
    check(len(told) == 1 and wanted in told[0], f"the save's messages: {told}")
    settled("after-save")

end_detached()
sys.exit(1 if failures else 0)
