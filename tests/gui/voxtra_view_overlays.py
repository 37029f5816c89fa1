"""Reads the running program's drawing area from screenshots while menu rows and tool buttons run.

    voxtra_view_overlays.py <pid> <window id> <work folder>

The program has make_md3_fixture's flat 100 x 75 x 50 model of 5 m cells open in the plan, with 27
receivers and 3 sources near the plan's north edge and "Show source and receiver" on. Switching
the stations off must change the picture where they were drawn. Then the X plane is stepped to
N = 60, past NZ, and View > "Equi-depth map" chosen: the map must show the levels of the model
(the flat fixture's lowest level holds twelve values), not the one colour of the air below it.
The last screenshot is left in the work folder as shot.xwd. Exits 1 with FAIL lines.
"""

import os
import sys
import time
import warnings
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
warnings.simplefilter("ignore", DeprecationWarning)

from atspi_support import (Atspi, check, close_menus, failures, find_all, has, main_window, screenshot,  # noqa: E402
                           wait_for)

pid, window, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


root, frame = main_window(pid)
menubar = find_all(frame, lambda n: n.get_role() == Atspi.Role.MENU_BAR, [])[0]
toolbar = find_all(frame, lambda n: n.get_role() == Atspi.Role.TOOL_BAR, [])[0]
panes = find_all(frame, lambda n: n.get_role() == Atspi.Role.SCROLL_PANE, [])
if len(panes) != 1:
    raise SystemExit(f"FAIL: {len(panes)} scroll panes")
e = panes[0].get_component_iface().get_extents(Atspi.CoordType.WINDOW)
# The area without the scroll bars' strips.
inner = (e.x, e.y, e.width - 20, e.height - 20)


def shot():
    """The drawing area as rows of 24-bit colours."""
    x, y, w, h = inner
    return [[p & 0xffffff for p in row[x:x + w]] for row in screenshot(window, f"{work}/shot.xwd")[y:y + h]]


def settled_change(before, seconds=20):
    """The picture once it differs from `before` and two shots agree; None when it never changes."""
    last = None
    end = time.time() + seconds
    while time.time() < end:
        time.sleep(0.3)
        now = shot()
        if now != before and now == last:
            return now
        last = now
    return None


def act(node, what):
    check(node is not None, f"{what} is missing")
    if node is not None:
        node.get_action_iface().do_action(0)


def tool(name):
    found = [b for item in children(toolbar) for b in [item] + children(item) if b.get_name() == name and
             b.get_role() in (Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.RADIO_BUTTON)]
    return found[0] if found else None


def run_menu(title, row):
    top = [m for m in children(menubar) if m.get_name() == title][0]
    act(top, f"menu {title}")
    # The rows are brought up to date as the menu opens: the row is run once it shows, enabled.
    node = wait_for(10, lambda: ([c for c in children(top) if c.get_name() == row and has(c, Atspi.StateType.SHOWING)
                                  and has(c, Atspi.StateType.SENSITIVE)] + [None])[0])
    act(node, f"{title} > {row}")
    # A row that runs closes its menus.
    wait_for(5, lambda: not has(top, Atspi.StateType.SELECTED))
    check(close_menus(menubar), f"the menus stayed open over {title} > {row}")


def coloured(rgb):
    r, g, b = rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff
    return not (r == g == b)


# ---- The stations: switching them off changes the picture where they stand. ----
plan = wait_for(20, lambda: (lambda a: a if a == shot() else None)(shot()))
run_menu("View", "Show source and receiver")
hidden = settled_change(plan, 10)
check(hidden is not None, "Show source and receiver off changed no pixel of the drawing area")
if hidden is not None:
    rows = [y for y in range(len(plan)) if plan[y] != hidden[y]]
    print(f"the stations were drawn on rows {rows[0]} to {rows[-1]} of the drawing area", flush=True)
    # The line lies near the plan's north edge: in the upper part of the first screen.
    check(rows[-1] < len(plan) // 2, f"the stations were drawn down to row {rows[-1]}")
    run_menu("View", "Show source and receiver")
    check(settled_change(hidden, 10) == plan, "Show source and receiver on again did not give the first picture")

# ---- The X plane stepped past NZ, then the equi-depth map. ----
picture = shot()
act(tool("X plane"), "the X plane button")
picture = settled_change(picture) or picture
for _ in range(12):
    act(tool("Five slices on"), "the Five slices on button")
    picture = settled_change(picture, 10) or picture
run_menu("View", "Equi-depth map")
equi = settled_change(picture)
check(equi is not None, "the equi-depth map did not replace the X plane")
if equi is not None:
    counts = Counter(p for row in equi for p in row if coloured(p))
    total = sum(counts.values())
    top, share = counts.most_common(1)[0] if counts else (0, 0)
    print(f"the equi-depth map shows {len(counts)} colours, the commonest #{top:06x} on "
          f"{share} of {total} coloured pixels", flush=True)
    check(total > 0 and share < total / 2,
          f"the equi-depth map is mostly one colour (#{top:06x}: {share} of {total} coloured pixels)")

sys.exit(1 if failures else 0)
