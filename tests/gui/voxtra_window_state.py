"""Reads the running program's window through the accessibility bus and screenshots.

    voxtra_window_state.py <pid> <window id> <work folder>

The program has the 4 x 3 x 2 metre model of make_md3_fixture open on a fresh profile: the plan
(2D mode 0) is shown, 3D is off with the cube as its mode, flat cell colours, grid lines and
positions on, cell outlines and the colour bar off. Prints a FAIL line for every check that does
not hold and exits 1 when there was one.
"""

import struct
import subprocess
import sys
import warnings

warnings.simplefilter("ignore", DeprecationWarning)

from atspi_support import (Atspi, check, close_menus, failures, main_window, screenshot, steady,  # noqa: E402
                           wait_for)

pid, window, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def find_all(node, role=None, name=None):
    found = []
    for child in children(node):
        if child is None:
            continue
        if (role is None or child.get_role() == role) and (name is None or child.get_name() == name):
            found.append(child)
        found.extend(find_all(child, role, name))
    return found


def has(node, state):
    return node.get_state_set().contains(state)


def state(node):
    """(kind, ticked, enabled) of a menu row or tool button."""
    kinds = {
        Atspi.Role.CHECK_MENU_ITEM: "check",
        Atspi.Role.RADIO_MENU_ITEM: "radio",
        Atspi.Role.MENU_ITEM: "plain",
        Atspi.Role.TOGGLE_BUTTON: "check",
        Atspi.Role.RADIO_BUTTON: "radio",
        Atspi.Role.PUSH_BUTTON: "plain",
    }
    return (kinds.get(node.get_role(), str(node.get_role())), has(node, Atspi.StateType.CHECKED),
            has(node, Atspi.StateType.SENSITIVE))


def extents(node):
    e = node.get_component_iface().get_extents(Atspi.CoordType.WINDOW)
    return e.x, e.y, e.width, e.height


def act(node):
    check(node is not None, "a menu row or button to run is missing")
    if node is not None:
        node.get_action_iface().do_action(0)


def key(*keys):
    """Presses keys for the main window once it is seen to have the focus."""
    def focused():
        if has(frame, Atspi.StateType.ACTIVE):
            return True
        subprocess.run(["xdotool", "windowfocus", window], check=False)
        return False
    if check(wait_for(20, focused), f"the main window did not take the focus for {keys}"):
        subprocess.run(["xdotool", "key", *keys], check=False)


root, frame = main_window(pid)
menubar = find_all(frame, Atspi.Role.MENU_BAR)[0]
toolbar = find_all(frame, Atspi.Role.TOOL_BAR)[0]


def menu(title):
    return [m for m in children(menubar) if m.get_name() == title][0]


def read_menu(title, rows):
    """Opens a top menu (its rows and submenus are brought up to date as it opens), reads the
    named rows, closes it. A row is named by its submenu path, "3D > Cube"; one not found (yet)
    reads as None."""
    top = menu(title)
    act(top)

    def resolve():
        result = {}
        for row in rows:
            node = top
            parts = row.split(" > ")
            for i, part in enumerate(parts):
                last = i == len(parts) - 1
                matches = [c for c in children(node) if c.get_name() == part and
                           (c.get_role() == Atspi.Role.MENU) != last]
                node = matches[0] if matches else None
                if node is None:
                    break
            result[row] = state(node) if node is not None else None
        return result

    # A loaded machine brings the rows up late: read until every row is there.
    result = wait_for(10, lambda: (lambda r: r if all(v is not None for v in r.values()) else None)(resolve()))
    if result is None:
        result = resolve()
        print("rows of", title, [c.get_name() for c in children(top)], flush=True)
    check(close_menus(menubar), f"the menu {title} stayed open")
    return result


def expect_rows(title, expected, when):
    # The rules run at idle time after a pick: the ticks are read again until they settle.
    got = {}

    def matches():
        got.update(read_menu(title, list(expected)))
        return all(got[row] == wanted for row, wanted in expected.items())
    wait_for(10, matches)
    for row, wanted in expected.items():
        check(got[row] == wanted, f"{when}: {title} > {row} is {got[row]}, wanted {wanted}")


def tool(name):
    matches = [b for b in children(toolbar) for b in [b] + children(b) if b.get_name() == name]
    buttons = [b for b in matches if b.get_role() in
               (Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.RADIO_BUTTON)]
    return buttons[0] if buttons else None


def expect_tools(expected, when):
    # The toolbar follows the rules at idle time: read until it does, then judge.
    wait_for(10, lambda: all((state(b) if (b := tool(name)) is not None else None) == wanted
                             for name, wanted in expected.items()))
    for name, wanted in expected.items():
        button = tool(name)
        got = state(button) if button is not None else None
        check(got == wanted, f"{when}: toolbar button {name} is {got}, wanted {wanted}")


C, R, P = "check", "radio", "plain"

# ---- Ticks of the menu rows, as the rules give them for the open model. ----
expect_rows("View", {
    "Toolbar": (C, True, True),
    "Status Bar": (C, True, True),
    "Velocity model": (C, True, True),
    "Topography": (C, False, True),
    "Equi-depth map": (C, False, True),
    "Show position": (C, True, False),  # on, but there are no points
    "Show grid line": (C, True, True),
    "Show scale": (C, False, True),
    "3D > 3D": (C, False, True),
    "3D > Cube": (R, True, False),
    "3D > Cross sections": (R, False, False),
    "3D > Animation > Horizontal rotation": (C, False, True),
    "Scale": (P, False, True),
}, "at start")
expect_rows("Option", {"m and m/sec": (R, True, False), "ft and ft/sec": (R, False, True)}, "at start")

# ---- Names, tips and ticks of the toolbar buttons. ----
names = ["New", "Open Strovik file (.geo) or 3D grid model (.md3)...", "Save", "Cut", "Copy", "Paste",
         "Print...", "About Strovik3D...", "Context help", "Previous slice", "Next slice", "Five slices back",
         "Five slices on", "Zoom in", "Zoom out", "Horizontal angle up", "Horizontal angle down",
         "Vertical angle up", "Vertical angle down", "Z plane (horizontal slice)", "Y plane", "X plane",
         "Flat cell colours", "Colour bands", "Colour bands with contour lines", "Cell outlines",
         "Show grid line", "Show position", "3D"]
buttons = [b for item in children(toolbar) for b in [item] + children(item)
           if b.get_role() in (Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.RADIO_BUTTON)]
check([b.get_name() for b in buttons] == names, f"toolbar buttons {[b.get_name() for b in buttons]}")
for b in buttons:
    check(b.get_description() == b.get_name(), f"tip of {b.get_name()!r} is {b.get_description()!r}")

expect_tools({
    "Z plane (horizontal slice)": (C, True, False),
    "Y plane": (C, False, True),
    "X plane": (C, False, True),
    "Flat cell colours": (R, True, False),
    "Colour bands": (R, False, True),
    "Cell outlines": (C, False, True),
    "Show grid line": (C, True, True),
    "3D": (C, False, True),
    "Zoom in": (P, False, True),
}, "at start")

# ---- Buttons that leave the bar for its overflow menu are named there, with their ticks. ----
hidden = [b for b in buttons if not has(b, Atspi.StateType.SHOWING)]
if hidden:
    tx, ty, tw, th = extents(toolbar)
    arrow = ["xdotool", "mousemove", "--window", window, str(tx + tw - 21), str(ty + th // 2), "click", "1"]
    subprocess.run(arrow, check=False)

    def popups():
        return [m for w in children(root) if w.get_role() == Atspi.Role.WINDOW
                for m in find_all(w, Atspi.Role.MENU) if has(m, Atspi.StateType.SHOWING)]

    def entries():
        return [(e.get_name(), has(e, Atspi.StateType.CHECKED)) for m in popups() for e in children(m)]
    wanted = [(b.get_name(), has(b, Atspi.StateType.CHECKED)) for b in hidden]
    wait_for(10, lambda: entries() == wanted)
    check(entries() == wanted, f"overflow menu {entries()}, wanted {wanted}")
    # The tick is drawn too: a ticked radio row's indicator holds its dot, an unticked one's only
    # its ring (the program's own rule for the toolbar's hidden indicators must not reach here).
    # The rows are the colour modes' radio group, Flat cell colours ticked at start.
    rows = {e.get_name(): e for m in popups() for e in children(m)}
    ticked = [rows[n] for n in ["Flat cell colours"] if n in rows and has(rows[n], Atspi.StateType.CHECKED)]
    unticked = [rows[n] for n in ["Colour bands"] if n in rows and not has(rows[n], Atspi.StateType.CHECKED)]
    if ticked and unticked:
        def inks():
            """Pixels unlike the row's background in the indicator's square at the start of the
            ticked and of the unticked row, from one screenshot."""
            path = f"{work}/overflow.xwd"
            subprocess.run(["xwd", "-silent", "-root", "-out", path], check=True)
            data = open(path, "rb").read()
            header = struct.unpack(">25I", data[:100])
            at, step, line = header[0] + 12 * header[19], header[11] // 8, header[12]
            counts = []
            for entry in (ticked[0], unticked[0]):
                e = entry.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
                square = [data[at + y * line + x * step:at + y * line + x * step + 3]
                          for y in range(e.y, e.y + e.height) for x in range(e.x, e.x + e.height)]
                background = max(set(square), key=square.count)
                counts.append(sum(p != background for p in square))
            return counts
        # A loaded machine draws the menu late: the last screenshot of a few seconds is judged.
        counts = wait_for(5, lambda: (lambda c: c if c[0] >= c[1] + 20 else None)(inks())) or inks()
        check(counts[0] >= counts[1] + 20,
              f"the ticked overflow row {ticked[0].get_name()!r} shows no tick "
              f"({counts[0]} pixels of ink against {counts[1]})")
    # Closed by a click beside it, which the open menu takes.
    subprocess.run(arrow, check=False)
    check(wait_for(10, lambda: not popups()), "the overflow menu stayed open")

# ---- The ticks follow the commands. ----
act(tool("Colour bands"))
expect_tools({"Flat cell colours": (R, False, True), "Colour bands": (R, True, False),
              "Colour bands with contour lines": (R, False, True)}, "after Colour bands")
act(tool("Cell outlines"))
expect_tools({"Cell outlines": (C, True, True)}, "after Cell outlines")
act(tool("Cell outlines"))
expect_tools({"Cell outlines": (C, False, True)}, "after Cell outlines twice")

act(tool("3D"))
expect_tools({"3D": (C, True, True)}, "in 3D")
expect_rows("View", {"3D > 3D": (C, True, True), "3D > Cube": (R, True, False),
                     "3D > Cross sections": (R, False, True)}, "in 3D")
top = menu("View")
act(top)
sub = wait_for(5, lambda: ([c for c in children(top) if c.get_name() == "3D" and c.get_role() == Atspi.Role.MENU] +
                           [None])[0])
act(wait_for(5, lambda: ([c for c in children(sub) if c.get_name() == "Cross sections"] + [None])[0]) if sub else None)
# The row's run closes its menus.
wait_for(5, lambda: not has(top, Atspi.StateType.SELECTED))
check(close_menus(menubar), "the menus stayed open over View > 3D > Cross sections")
expect_rows("View", {"3D > Cube": (R, False, True), "3D > Cross sections": (R, True, False)},
            "after Cross sections")
act(tool("3D"))
expect_tools({"3D": (C, False, True)}, "after 3D again")


# ---- Screenshots. ----
def shot():
    """The program's window as rows of 32-bit pixel values."""
    return screenshot(window, f"{work}/shot.xwd")


def region(pixels, x, y, w, h):
    return [row[x:x + w] for row in pixels[y:y + h]]


# ---- Every pick of a radio row reaches its command, back and forth in both groups. ----
def run_row(title, path):
    """Runs a menu row through its accessibility action, from the top menu down its submenus."""
    top = menu(title)
    act(top)
    node = wait_for(5, lambda: top if children(top) else None)
    parts = path.split(" > ")
    for i, part in enumerate(parts):
        last = i == len(parts) - 1
        matches = [c for c in children(node) if c.get_name() == part and
                   (c.get_role() == Atspi.Role.MENU) != last]
        check(bool(matches), f"no row {title} > {path}")
        if not matches:
            break
        node = matches[0]
    else:
        act(node)
    # A row that runs closes its menus; one that does not leaves them open.
    wait_for(3, lambda: not has(top, Atspi.StateType.SELECTED))
    check(close_menus(menubar), f"the menus stayed open over {title} > {path}")


def drawing():
    """The drawing area of the window, without its scroll bars' strips."""
    px, py, pw, ph = extents(find_all(frame, Atspi.Role.SCROLL_PANE)[0])
    return region(shot(), px, py, pw - 20, ph - 20)


def settled(unlike=None):
    """The drawing once two shots in a row agree and it is no longer `unlike`; None if it never
    settles within the time."""
    last = [None]

    def steady():
        now = drawing()
        same = now == last[0] and now != unlike
        last[0] = now
        return now if same else None
    return wait_for(15, steady)


def expect_picture(wanted, when):
    check(wait_for(15, lambda: drawing() == wanted) is not None, f"{when}: the picture is not the one of that choice")


def radio_sequence(title, group, first, second, pictures, before):
    """Picks `second`, then `first` and `second` again and once more `first`, reading the ticks
    and the picture after each pick; `before` is the picture of `first`."""
    pictures[first] = before
    for pick, other in [(second, first), (first, second), (second, first), (first, second)]:
        run_row(title, f"{group}{pick}")
        when = f"after {title} > {group}{pick} (picked in turn)"
        expect_rows(title, {f"{group}{pick}": (R, True, False), f"{group}{other}": (R, False, True)}, when)
        if pick not in pictures:
            pictures[pick] = settled(unlike=pictures[other])
            check(pictures[pick] is not None, f"{when}: the picture did not change from that of {other}")
        else:
            expect_picture(pictures[pick], when)


# 3D starts with the cube, whichever mode it was left in.
act(tool("3D"))
expect_tools({"3D": (C, True, True)}, "in 3D again")
expect_rows("View", {"3D > Cube": (R, True, False), "3D > Cross sections": (R, False, True)}, "in 3D again")
# Close enough that the cube and the cross sections differ by more than a few pixels.
for _ in range(12):
    act(tool("Zoom in"))
radio_sequence("View", "3D > ", "Cube", "Cross sections", {}, settled())
for _ in range(12):
    act(tool("Zoom out"))
act(tool("3D"))
expect_tools({"3D": (C, False, True)}, "after the 3D picks")
radio_sequence("Option", "", "m and m/sec", "ft and ft/sec", {}, settled())


# ---- The drawing area scrolls over its whole area. ----
pane = find_all(frame, Atspi.Role.SCROLL_PANE)
check(len(pane) == 1, f"{len(pane)} scroll panes")
bars = find_all(pane[0], Atspi.Role.SCROLL_BAR) if pane else []
check(len(bars) == 2, f"{len(bars)} scroll bars on the drawing area")
if pane and len(bars) == 2:
    px, py, pw, ph = extents(pane[0])
    # The area without the scroll bars' strips.
    inner = (px, py, pw - 20, ph - 20)
    before = region(shot(), *inner)
    values = [b.get_value_iface() for b in bars]
    for v in values:
        check(v.get_maximum_value() > v.get_minimum_value(), "a scroll bar without a range")
        v.set_current_value(v.get_maximum_value())
    wait_for(10, lambda: all(abs(v.get_current_value() - v.get_maximum_value()) < 1e-6 for v in values))
    for v in values:
        check(abs(v.get_current_value() - v.get_maximum_value()) < 1e-6,
              f"scrolled to {v.get_current_value()} of {v.get_maximum_value()}")
    far = steady(15, lambda: region(shot(), *inner), unlike=before) or region(shot(), *inner)
    # The model's plan lies at the area's top-left corner: the far corner is empty paper.
    colours = {p & 0xffffff for row in far for p in row}
    check(colours == {0xffffff}, f"the far corner shows {len(colours)} colours, wanted white paper")
    check(far != before, "the picture did not follow the scroll")
    # The far edge is the area's: 5000 logical units of 0.1 mm at 1.795 units a pixel make 2786
    # pixels, scrolled in lines of 50 units (28 pixels); the last line may run past the edge.
    for v, page in zip(values, (pw, ph)):
        edge = v.get_maximum_value() * 28 + page
        check(2786 <= edge <= 2786 + 2 * 28, f"the scroll ends at pixel {edge}, wanted the area's 2786")
    for v in values:
        v.set_current_value(v.get_minimum_value())
    check(wait_for(15, lambda: region(shot(), *inner) == before), "back at the start the picture is not the first one")

# ---- The key-state panes of the status bar. ----
# The pointer stays off the drawing area, which would take panes 1 and 2 for the mouse position.
subprocess.run(["xdotool", "mousemove", "1270", "1010"], check=False)
full = steady(10, shot) or shot()
width, height = len(full[0]), len(full)
strip = 18  # the status bar's text rows, above the window's bottom edge


def changed_columns(a, b):
    xs = [x for y in range(height - strip - 4, height - 2) for x in range(width) if a[y][x] != b[y][x]]
    return (min(xs), max(xs)) if xs else None


# The virtual display has no scroll-lock indicator, so SCRL cannot be lit here.
spans = []
for lock, pane_index in (("Caps_Lock", 1), ("Num_Lock", 2)):
    key(lock)
    lit = steady(10, shot, unlike=full) or shot()
    key(lock)
    dark = wait_for(10, lambda: (lambda d: d if changed_columns(full, d) is None else None)(shot())) or shot()
    span = changed_columns(full, lit)
    spans.append(span)
    # Panes 1 to 4 stand at the right end, each at least 100 pixels wide; the last is wider by the
    # size grip and a longitude.
    left, right = width - (5 - pane_index) * 100 - 120, width - (4 - pane_index) * 100 - 10
    check(span is not None and left <= span[0] and span[1] <= right,
          f"{lock}: the status bar changed in columns {span}, wanted within {left}..{right}")
    check(changed_columns(full, dark) is None, f"{lock} off again: the status bar did not go back")
check(None in spans or spans[0][1] < spans[1][0], f"CAP and NUM lit in columns {spans}: not in panes of their own")

# ---- A click picks the model point under the pointer wherever the area is scrolled. ----
def is_cell(p):
    """A pixel of a model cell: a saturated colour that is not the waypoints' yellow."""
    r, g, b = (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff
    return max(r, g, b) - min(r, g, b) > 60 and not (r > 200 and g > 200 and b < 80)


def is_waypoint(p):
    r, g, b = (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff
    return r > 220 and g > 220 and b < 60


def box(pixels, test, area):
    ax, ay, aw, ah = area
    points = [(x, y) for y in range(ay, ay + ah) for x in range(ax, ax + aw) if test(pixels[y][x])]
    if not points:
        return None
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


if pane and len(bars) == 2:
    unzoomed = shot()
    for _ in range(3):
        act(tool("Zoom in"))
    # One line right and two down: the plan moves up and left by 28 and 56 pixels.
    values[0].set_current_value(1)
    values[1].set_current_value(2)
    wait_for(10, lambda: (values[0].get_current_value(), values[1].get_current_value()) == (1, 2))
    cells = box(steady(15, shot, unlike=unzoomed) or shot(), is_cell, inner)
    check(cells is not None, "no model cells in the scrolled drawing area")
    if cells is not None:
        run_row("View", "Extract a 2D section along waypoints > Set waypoints")
        cx, cy = (cells[0] + cells[2]) // 2, (cells[1] + cells[3]) // 2
        unpicked = steady(10, shot) or shot()
        subprocess.run(["xdotool", "mousemove", "--window", window, str(cx), str(cy), "click", "1"], check=False)

        def dot():
            """What turned waypoint yellow with the click (the colour scale has yellows too)."""
            picked = shot()
            points = [(x, y) for y in range(inner[1], inner[1] + inner[3])
                      for x in range(inner[0], inner[0] + inner[2])
                      if picked[y][x] != unpicked[y][x] and is_waypoint(picked[y][x])]
            if not points:
                return None
            return (min(p[0] for p in points), min(p[1] for p in points), max(p[0] for p in points),
                    max(p[1] for p in points))
        drawn = steady(10, dot)
        check(drawn is not None, f"no waypoint drawn after a click at {cx}, {cy}")
        if drawn is not None:
            dx, dy = (drawn[0] + drawn[2]) / 2 - cx, (drawn[1] + drawn[3]) / 2 - cy
            check(abs(dx) <= 3 and abs(dy) <= 3, f"the waypoint lies {dx}, {dy} pixels off the click")

sys.exit(1 if failures else 0)
