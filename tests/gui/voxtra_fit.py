"""Reads what must fit, and what the file dialogs are, in the running program.

    voxtra_fit.py <pid> <window id> <work folder>

The program has make_md3_fixture's georeferenced 40 x 30 x 4 model open (corners at 35 N,
139 E), in the plan. Checks:
- the longitude pane of the status bar shows the whole longitude under the pointer, not a text
  cut short with an ellipsis (screenshot);
- the bedrock dialog's soil-name drop-down is tall enough for a line of its font and its frame
  (accessibility extents against the font's line height from Pango);
- "Extract data at imported file" picks its file in an open dialog, not a save dialog;
- the dialog that locates the plotting program when it cannot be started has a title.
Prints a FAIL line for every check that does not hold and exits 1 when there was one.
"""

import os
import subprocess
import sys
import warnings

import gi

warnings.simplefilter("ignore", DeprecationWarning)

gi.require_version("Atspi", "2.0")
gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Atspi, Pango, PangoCairo  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_support import (application, below, check, children, close_menus, failures, has,  # noqa: E402
                           main_window, screenshot, wait_for)

def extents(node, kind=Atspi.CoordType.WINDOW):
    e = node.get_component_iface().get_extents(kind)
    return e.x, e.y, e.width, e.height


def act(node):
    node.get_action_iface().do_action(0)


# A row or button that opens a modal window answers its action only when that window closes, and
# the accessibility client that asked gets no answers from the program meanwhile: such actions are
# run by a process of their own, which this one does not wait for.
detached = []


def act_detached(*where):
    detached.append(subprocess.Popen([sys.executable, os.path.abspath(__file__), "--act", str(pid), *where]))


def act_in_child(where):
    """The child's side: runs the menu row ("menu", title, path) or the button ("button", window,
    name) of the program."""
    app = wait_for(10, lambda: application(pid))
    if where[0] == "menu":
        title, path = where[1], where[2]
        bar = below(app, Atspi.Role.MENU_BAR)[0]
        node = [m for m in children(bar) if m.get_name() == title][0]
        act(node)
        for i, part in enumerate(path.split(" > ")):
            last = i == len(path.split(" > ")) - 1
            node = wait_for(5, lambda: ([c for c in children(node) if c.get_name().strip() == part and
                                         (c.get_role() == Atspi.Role.MENU) != last] + [None])[0])
        act(node)
    else:
        window_name, name = where[1], where[2]
        top = [w for w in children(app) if w.get_name() == window_name][0]
        act(below(top, Atspi.Role.PUSH_BUTTON, name)[0])


if sys.argv[1] == "--act":
    pid = int(sys.argv[2])
    act_in_child(sys.argv[3:])
    sys.exit(0)

pid, window, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]


root, frame = main_window(pid)
menubar = below(frame, Atspi.Role.MENU_BAR)[0]
toolbar = below(frame, Atspi.Role.TOOL_BAR)[0]


def run_row(title, path):
    """Runs a menu row through its accessibility action; names are compared without the blanks
    some rows end with."""
    top = [m for m in children(menubar) if m.get_name() == title][0]
    act(top)
    node = top
    parts = path.split(" > ")
    for i, part in enumerate(parts):
        last = i == len(parts) - 1
        matches = wait_for(5, lambda: [c for c in children(node) if c.get_name().strip() == part and
                                       (c.get_role() == Atspi.Role.MENU) != last])
        if not check(matches, f"no menu row {title} > {path}"):
            close_menus(menubar)
            return False
        node = matches[0]
    enabled = wait_for(5, lambda: has(node, Atspi.StateType.SENSITIVE))
    check(close_menus(menubar), f"the menus stayed open over {title} > {path}")
    if not check(enabled, f"{title} > {path} is disabled"):
        return False
    act_detached("menu", title, path)
    return True


main_title = frame.get_name()


def dialog(test, seconds=20):
    """The first top-level window of the program, besides the main frame, that passes the test."""
    def found():
        for w in children(application(pid) or root):
            try:
                if w.get_name() != main_title and has(w, Atspi.StateType.SHOWING) and test(w):
                    return w
            except gi.repository.GLib.GError:
                pass
        return None
    return wait_for(seconds, found)


def is_chooser(w):
    return w.get_role() == Atspi.Role.FILE_CHOOSER or bool(below(w, Atspi.Role.FILE_CHOOSER))


def texts(w):
    return " ".join(n.get_name() or "" for n in below(w, Atspi.Role.LABEL))


def press(window_node, name):
    buttons = [b for b in below(window_node, Atspi.Role.PUSH_BUTTON) if b.get_name() == name]
    if check(buttons, f"no {name!r} button in {window_node.get_name()!r}"):
        act_detached("button", window_node.get_name(), name)
        check(wait_for(10, lambda: gone(window_node)), "a dialog did not close")


def gone(node):
    try:
        return not has(node, Atspi.StateType.SHOWING)
    except gi.repository.GLib.GError:
        return True


def text_height(font):
    """The line height of the font, in pixels, as Pango lays out a line of digits and capitals."""
    layout = Pango.Layout.new(PangoCairo.FontMap.get_default().create_context())
    layout.set_font_description(Pango.FontDescription.from_string(font))
    layout.set_text("Ag09", -1)
    return layout.get_pixel_extents()[1].height


def shot():
    """The program's window as rows of 32-bit pixel values."""
    return [[p & 0xffffff for p in row] for row in screenshot(window, f"{work}/shot.xwd")]


def is_cell(p):
    r, g, b = (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff
    return max(r, g, b) - min(r, g, b) > 60 and not (r > 200 and g > 200 and b < 80)


# ---- The longitude pane holds the whole longitude. ----
def longitude_glyphs(pixels):
    """The glyphs of the last status pane's text as (left, right, top, bottom) boxes, or None:
    the last run of glyphs in the status bar's text rows, left of the size grip. The panes' texts
    are numbers, whose glyphs stand a few pixels apart, while the texts of two panes stand apart by
    the margins between them."""
    height, width = len(pixels), len(pixels[0])
    rows = range(height - 20, height - 2)
    band = [pixels[y][x] for y in rows for x in range(0, width, 3)]
    background = max(set(band), key=band.count)

    def ink(x, y):
        p, q = pixels[y][x], background
        return sum(abs(((p >> s) & 0xff) - ((q >> s) & 0xff)) for s in (0, 8, 16)) > 150
    glyphs, current = [], None
    for x in range(width // 3, width - 26):
        ys = [y for y in rows if ink(x, y)]
        if ys and current is None:
            current = [x, x, min(ys), max(ys)]
        elif ys:
            current[1], current[2], current[3] = x, min(current[2], min(ys)), max(current[3], max(ys))
        elif current is not None:
            glyphs.append(tuple(current))
            current = None
    if current is not None:
        glyphs.append(tuple(current))
    texts = []
    for glyph in glyphs:
        if texts and glyph[0] - texts[-1][-1][1] <= 6:
            texts[-1].append(glyph)
        else:
            texts.append([glyph])
    return texts[-1] if texts else None


pane = below(frame, Atspi.Role.SCROLL_PANE)[0]
px, py, pw, ph = extents(pane)
full = shot()
cells = [(x, y) for y in range(py, py + ph - 20, 2) for x in range(px, px + pw - 20, 2) if is_cell(full[y][x])]
if check(cells, "no model cells in the drawing area"):
    # The plan is the leftmost block of colours (the colour bar stands right of it): the middle
    # of the first run of cell colours along the row through the middle of what is coloured.
    cy = sorted(c[1] for c in cells)[len(cells) // 2]
    run = [x for x, y in cells if y == cy]
    first = [x for i, x in enumerate(run) if all(run[j] == run[0] + 2 * j for j in range(i + 1))]
    cx = (first[0] + first[-1]) // 2
    subprocess.run(["xdotool", "mousemove", "--window", window, str(cx), str(cy)], check=False)
    subprocess.run(["xdotool", "mousemove_relative", "--", "1", "1"], check=False)
    # The pane is redrawn a while after the pointer moves, the slower under the sanitizers, and
    # what stands there before is the text of the pane before it: wait for a whole longitude,
    # and judge the last text seen if none comes.
    seen = []

    def whole_longitude():
        texts = longitude_glyphs(shot())
        if texts:
            seen[:] = [texts]
            tallest = max(g[3] - g[2] + 1 for g in texts)
            last = texts[-1][3] - texts[-1][2] + 1
            return texts if len(texts) >= 9 and last * 10 >= tallest * 6 else None
        return None
    glyphs = wait_for(30, whole_longitude) or (seen[0] if seen else None)
    if check(glyphs, "no text in the longitude pane after the pointer moved over the plan"):
        tallest = max(g[3] - g[2] + 1 for g in glyphs)
        last = glyphs[-1][3] - glyphs[-1][2] + 1
        # "139.000123" ends in a digit as tall as the others; a cut text ends in the dots of "...".
        check(last * 10 >= tallest * 6,
              f"the longitude pane's text ends in a glyph {last} pixels high among glyphs up to {tallest}: "
              f"cut short ({len(glyphs)} glyphs)")
        check(len(glyphs) >= 9, f"the longitude pane shows {len(glyphs)} glyphs, wanted the 10 of 139.xxxxxx")

# ---- The bedrock dialog's drop-down fits a line of its font. ----
if run_row("Interpretation", "Get layer-boundary/bedrock-depth"):
    bedrock = dialog(lambda w: w.get_name() == "Layer boundary/bedrock  depth")
    if check(bedrock, "the bedrock dialog did not open; windows: "
             f"{[(w.get_role_name(), w.get_name()) for w in children(application(pid) or root)]}"):
        combo = below(bedrock, Atspi.Role.COMBO_BOX)[0]
        height = extents(combo)[3]
        line = text_height("Sans 8")
        # A line of text and, above and below it, at least the box's frame and padding.
        check(height >= line + 8, f"the soil-name drop-down is {height} pixels high for a {line}-pixel line")
        press(bedrock, "Cancel")

# ---- "Extract data at imported file" reads a file: an open dialog. ----
if run_row("Edit", "Extract data at imported file"):
    chooser = dialog(is_chooser)
    if check(chooser, "no file dialog after Extract data at imported file"):
        names = {b.get_name() for b in below(chooser, Atspi.Role.PUSH_BUTTON)}
        check(chooser.get_name() == "Extract data at imported file", f"the dialog is titled {chooser.get_name()!r}")
        check("Open" in names and "Save" not in names, f"the dialog's buttons are {sorted(names)}: not an open dialog")
        press(chooser, "Cancel")

# ---- The dialog that locates the plotting program has a title. ----
# In a Y plane the slice goes to Strovik, which is nowhere: after the questions and notes of the
# hand-over (the logs' distance, the logs copied), the program says so and asks where it is.
y_plane = [b for b in below(toolbar, Atspi.Role.TOGGLE_BUTTON) + below(toolbar, Atspi.Role.PUSH_BUTTON)
           if b.get_name() == "Y plane"]
if check(y_plane, "no Y plane button"):
    act(y_plane[0])
    check(wait_for(10, lambda: has(y_plane[0], Atspi.StateType.CHECKED)), "the Y plane button did not go down")
if run_row("View", "Show current slice by Strovik"):
    told = False
    chooser = None
    for _ in range(6):
        w = dialog(lambda w: True)
        if w is None or is_chooser(w):
            chooser = w
            break
        told = told or "Can not launch Strovik" in texts(w)
        press(w, "OK")
    check(told, "no message that Strovik cannot be launched")
    if check(chooser, "no dialog to locate Strovik"):
        check(chooser.get_name() == "Open", f"the dialog to locate Strovik is titled {chooser.get_name()!r}")
        press(chooser, "Cancel")

for child in detached:
    if child.poll() is None:
        child.kill()
    child.wait()
sys.exit(1 if failures else 0)
