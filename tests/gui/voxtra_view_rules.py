"""Reads a row's rule, the colour legend and the contour dialog of the running program.

    voxtra_view_rules.py <pid> <window id> <work folder>

The program has make_md3_fixture's 30 x 30 x 10 model of 5 m cells open (no georeference), in the
plan at 1:10,000: the plan is 150 units high, so the legend's 36 bands are 4 units each. Checks:
- the legend labels three bands, the bottom one, band 16 and the top one below the last band
  (band 8 and band 24 would overlap their neighbours), read from a screenshot;
- "Save current slice to an UCD file (.inp)" stands enabled without a georeference;
- after "Surface-wave method standard contour", "Setup contour" proposes the preset's levels:
  minimum 40, maximum 760, interval 720 / 27.
The last screenshot is left in the work folder as shot.xwd. Exits 1 with FAIL lines.
"""

import os
import subprocess
import sys
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
warnings.simplefilter("ignore", DeprecationWarning)

import gi  # noqa: E402

from atspi_support import (Atspi, application, below, check, children, close_menus, failures,  # noqa: E402
                           has, main_window, screenshot, steady, wait_for)

def act(node):
    node.get_action_iface().do_action(0)


def menu_row(app, title, path):
    """Opens the menus down to the row of the path and gives it, the menus left open."""
    bar = below(app, Atspi.Role.MENU_BAR)[0]
    node = [m for m in children(bar) if m.get_name() == title][0]
    act(node)
    parts = path.split(" > ")
    for i, part in enumerate(parts):
        last = i == len(parts) - 1
        node = wait_for(5, lambda: ([c for c in children(node) if (c.get_name() or "").strip() == part and
                                     (c.get_role() == Atspi.Role.MENU) != last] + [None])[0])
        if node is None:
            return None
        if not last:
            act(node)
    return node


# A row or button that opens a modal window answers its action only when that window closes: such
# actions are run by a process of their own, which this one does not wait for.
detached = []


def act_detached(*where):
    detached.append(subprocess.Popen([sys.executable, os.path.abspath(__file__), "--act", str(pid), *where]))


if sys.argv[1] == "--act":
    pid = int(sys.argv[2])
    app = wait_for(10, lambda: application(pid))
    if sys.argv[3] == "menu":
        act(menu_row(app, sys.argv[4], sys.argv[5]))
    else:
        top = [w for w in children(app) if w.get_name() == sys.argv[4]][0]
        act(below(top, Atspi.Role.PUSH_BUTTON, sys.argv[5])[0])
    sys.exit(0)

pid, window, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
root, frame = main_window(pid)
main_title = frame.get_name()


menubar = below(frame, Atspi.Role.MENU_BAR)[0]


def closed():
    """Waits for the menus to close after a row has run, and closes those that stay."""
    wait_for(5, lambda: not any(has(m, Atspi.StateType.SELECTED) for m in children(menubar)))
    check(close_menus(menubar), "the menus stayed open")


def row_enabled(title, path):
    row = menu_row(root, title, path)
    if not check(row is not None, f"no menu row {title} > {path}"):
        check(close_menus(menubar), "the menus stayed open")
        return None
    # The rows are brought up to date as the menu opens.
    enabled = bool(wait_for(5, lambda: has(row, Atspi.StateType.SHOWING) and has(row, Atspi.StateType.SENSITIVE)))
    check(close_menus(menubar), "the menus stayed open")
    return enabled


def run_row(title, path, modal=False):
    if modal:
        act_detached("menu", title, path)
    else:
        row = menu_row(root, title, path)
        if check(row is not None, f"no menu row {title} > {path}"):
            act(row)
        closed()


def gone(node):
    try:
        return not has(node, Atspi.StateType.SHOWING)
    except gi.repository.GLib.GError:
        return True


def dialog(name, seconds=20):
    def found():
        for w in children(application(pid) or root):
            try:
                if w.get_name() == name and w.get_name() != main_title and has(w, Atspi.StateType.SHOWING):
                    return w
            except gi.repository.GLib.GError:
                pass
        return None
    return wait_for(seconds, found)


def shot():
    """The program's window as rows of 24-bit colours."""
    return [[p & 0xffffff for p in row] for row in screenshot(window, f"{work}/shot.xwd")]


def saturated(p):
    r, g, b = (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff
    return max(r, g, b) - min(r, g, b) > 120


def dark(p):
    return max((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff) < 110


# ---- The legend's labels. ----
# Read before any menu has opened over the window, which leaves its picture there until a repaint.
pixels = steady(20, shot) or shot()
height, width = len(pixels), len(pixels[0])
# The bar is the rightmost column run of strong colours; the plan's cells stand left of it.
columns = [x for x in range(width) if sum(saturated(pixels[y][x]) for y in range(height)) > 20]
legend = None
if check(columns, "no colours in the window"):
    right = columns[-1]
    left = right
    while left - 1 in columns:
        left -= 1
    rows = [y for y in range(height) if saturated(pixels[y][(left + right) // 2])]
    top, bottom = rows[0], rows[-1]
    band = (bottom - top + 1) / 36.0
    # Runs of rows with ink beside the bar (its outline left out): the title starts left of the
    # bar, the labels right of it.
    beside = [x for x in range(max(0, left - 12), left - 2)] + [x for x in range(right + 3, min(width, right + 60))]
    runs = []
    for y in range(max(0, top - 60), min(height, bottom + 4)):
        xs = [x for x in beside if dark(pixels[y][x])]
        if not xs:
            continue
        if runs and y - runs[-1][1] <= 1:
            runs[-1][1] = y
            runs[-1][2] = min(runs[-1][2], xs[0])
        else:
            runs.append([y, y, xs[0]])
    labels = [[first, last] for first, last, x in runs if x > right]
    # Each label's point lies at its band's middle; its ink ends a little above it.
    bands = [round((bottom + 1 - last) / band - 0.5) for _, last in labels]
    print(f"legend bar x {left}..{right}, y {top}..{bottom}, {band:.2f} px a band; "
          f"labels on rows {labels}, near bands {bands}", flush=True)
    check(len(labels) == 3, f"the legend shows {len(labels)} labels, wanted 3 (bands 0, 16 and 34)")
    if len(labels) == 3:
        # The digits' ink ends the same way above each label's point: from the bottom label's,
        # the others stand 16 and 34 bands higher (bands of 4 units, labels of 35).
        for found, wanted in zip(sorted(b - min(bands) for b in bands), (0, 16, 34)):
            check(abs(found - wanted) <= 2, f"a label stands near band {found}, wanted band {wanted}")

# ---- The slice's UCD row without a georeference. ----
check(row_enabled("File", "Save current slice to an UCD file (.inp)") is True,
      "Save current slice to an UCD file (.inp) is disabled on a model without a georeference")

# ---- Setup contour after the standard contour. ----
run_row("View", "Contour > Surface-wave method standard contour")
run_row("View", "Contour > Setup contour", modal=True)
contour = dialog("Contour")
if check(contour, "the Setup contour dialog did not open"):
    texts = [t for t in below(contour, Atspi.Role.TEXT) if has(t, Atspi.StateType.EDITABLE)]
    values = []
    for t in texts:
        iface = t.get_text_iface()
        values.append(iface.get_text(0, iface.get_character_count()))
    print(f"Setup contour proposes {values}", flush=True)
    try:
        numbers = [float(v) for v in values]
    except ValueError:
        numbers = []
    wanted = [40.0, 760.0, 720.0 / 27.0]
    check(len(numbers) == 3 and all(abs(a - b) < 1e-3 * max(1.0, b) for a, b in zip(sorted(numbers), sorted(wanted))),
          f"Setup contour proposes {values}, wanted minimum 40, maximum 760 and interval 26.6667")
    act_detached("button", "Contour", "Cancel")
    check(wait_for(10, lambda: gone(contour)), "the Setup contour dialog did not close")

for p in detached:
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
sys.exit(1 if failures else 0)
