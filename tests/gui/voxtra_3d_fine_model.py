"""Presses 3D in the running program over a fine model and reads the picture from screenshots.

    voxtra_3d_fine_model.py <pid> <window id> <work folder>

The program has make_md3_fixture's 400 x 300 x 100 model of 0.5 x 0.3 m cells under a rolling
ground open, in the plan. In 3D the cube is seen from above: the line of sight through the
drawing area's centre meets the ground, whose faces are drawn last; the area's centre must show
the ground's one colour, not the white of the window through a box without a top. The last
screenshot is left in the work folder as 3d.xwd. Exits 1 with a FAIL line when a check fails.
"""

import sys
import time
import warnings

warnings.simplefilter("ignore", DeprecationWarning)

from atspi_support import Atspi, main_window, screenshot  # noqa: E402

pid, window, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]


def fail(what):
    print("FAIL:", what, flush=True)
    sys.exit(1)


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def find_all(node, role):
    found = []
    for child in children(node):
        if child is None:
            continue
        if child.get_role() == role:
            found.append(child)
        found.extend(find_all(child, role))
    return found


def shot():
    """The program's window as rows of 32-bit pixel values."""
    return screenshot(window, f"{work}/3d.xwd")


frame = main_window(pid)[1]
toolbar = find_all(frame, Atspi.Role.TOOL_BAR)[0]
buttons = [b for b in children(toolbar) for b in [b] + children(b)
           if b.get_name() == "3D" and b.get_role() in (Atspi.Role.TOGGLE_BUTTON, Atspi.Role.PUSH_BUTTON)]
if not buttons:
    fail("no 3D button on the toolbar")
pane = find_all(frame, Atspi.Role.SCROLL_PANE)
if len(pane) != 1:
    fail(f"{len(pane)} scroll panes")
e = pane[0].get_component_iface().get_extents(Atspi.CoordType.WINDOW)
# The picture is centred on the area without the scroll bars' strips.
cx, cy = e.x + (e.width - 20) // 2, e.y + (e.height - 20) // 2

buttons[0].get_action_iface().do_action(0)
# The render of some 300,000 faces may take a while under a loaded display: wait until the
# centre has changed from the plan's picture and stays.
plan = None
patch = None
for _ in range(120):
    time.sleep(0.5)
    rows = shot()
    now = [p & 0xffffff for row in rows[cy - 4:cy + 5] for p in row[cx - 4:cx + 5]]
    if plan is None:
        plan = now
    if now == patch and len(set(now)) == 1 and now[0] != 0xffffff:
        break
    patch = now
colours = set(patch)
if len(colours) != 1:
    fail(f"the centre of the 3D picture shows {len(colours)} colours, wanted the ground's one")
if colours == {0xffffff}:
    fail("the centre of the 3D picture is the window's white: the cube has no top")
print(f"the centre of the 3D picture shows the ground in #{patch[0]:06x}")
