"""What the window tests share: waiting for a condition, finding a program and its widgets on the
accessibility bus, keys only to a widget that has the focus, clicking and closing menus, noting the
checks that fail, reading a window's picture, and running the program's actions that open a modal
window in a process of their own (this file, run as a program)."""
import os
import re
import struct
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# A program under the sanitizers on a loaded machine may take seconds to answer the bus; a call
# that gives up sooner fails a step that would have held.
Atspi.set_timeout(10000, 15000)


def wait_for(seconds, condition):
    """The condition's first true value within the time, else None. A reading that fails, as one
    does while the program is too busy to answer the bus or a node is going away, is not yet."""
    end = time.time() + seconds
    while True:
        try:
            value = condition()
        except GLib.GError:
            value = None
        if value:
            return value
        if time.time() >= end:
            return None
        time.sleep(0.1)


def steady(seconds, read, unlike=None):
    """What `read` gives once two readings in a row agree (and differ from `unlike`, when given),
    else None: a picture that has finished changing."""
    last = [None]

    def agree():
        now = read()
        same = now is not None and now == last[0] and (unlike is None or now != unlike)
        last[0] = now
        return now if same else None
    return wait_for(seconds, agree)


def application(pid):
    """The accessible application of the process, or None while it has none."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def program(pid, seconds=10):
    """The accessible application of the process, waited for; ends the test when the process has
    none by then."""
    app = wait_for(seconds, lambda: application(pid))
    if app is None:
        raise SystemExit("FAIL: the program is not on the accessibility bus")
    return app


def main_window(pid, seconds=30):
    """Voxtra's application and main frame on the bus, waited for until the frame shows its menu
    bar, toolbar and drawing area, and the drawing area's place has settled (the window may still
    be laid out when its X window shows); ends the test when that does not come within the time."""
    app = program(pid, seconds)

    def laid_out():
        for f in children(app):
            if f.get_role() == Atspi.Role.FRAME and has(f, Atspi.StateType.SHOWING):
                if all(below(f, role) for role in (Atspi.Role.MENU_BAR, Atspi.Role.TOOL_BAR, Atspi.Role.SCROLL_PANE)):
                    return f
        return None
    frame = wait_for(seconds, laid_out)
    if frame is None:
        raise SystemExit("FAIL: the main window has no menu bar, toolbar and drawing area on the bus")

    def place():
        e = Atspi.Component.get_extents(below(frame, Atspi.Role.SCROLL_PANE)[0], Atspi.CoordType.WINDOW)
        return (e.x, e.y, e.width, e.height)
    if steady(seconds, place) is None:
        raise SystemExit("FAIL: the drawing area did not settle in its window")
    return app, frame


def find_all(node, test, found):
    """Every node below `node` (itself included) that passes the test, appended to `found`; a node
    that goes away while it is read ends its branch."""
    try:
        if test(node):
            found.append(node)
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                find_all(child, test, found)
    except gi.repository.GLib.GError:
        pass
    return found


def first(node, role, name):
    """The first node below `node`, depth first, of the role and name, or None."""
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        if child.get_role() == role and child.get_name() == name:
            return child
        found = first(child, role, name)
        if found is not None:
            return found
    return None


def children(node):
    """The node's children that can be read."""
    return [c for c in (node.get_child_at_index(i) for i in range(node.get_child_count())) if c is not None]


def below(node, role, name=None):
    """Every node below `node` (itself included) of the role, and of the name where one is given."""
    return find_all(node, lambda n: n.get_role() == role and (name is None or n.get_name() == name), [])


def has(node, state):
    """Whether the node is in the state; a node that went away while it was read is in none."""
    try:
        return node.get_state_set().contains(state)
    except gi.repository.GLib.GError:
        return False


def gone(node):
    """Whether the window or widget no longer shows, or has gone altogether."""
    return not has(node, Atspi.StateType.SHOWING)


def labels(node):
    """The texts of the labels below the node (a message box's message), a space between each."""
    return " ".join(n.get_name() or "" for n in below(node, Atspi.Role.LABEL))


def edits(window):
    """The window's editable boxes that show, top to bottom, left to right."""
    found = [n for n in below(window, Atspi.Role.TEXT) if has(n, Atspi.StateType.SHOWING) and
             has(n, Atspi.StateType.EDITABLE)]

    def place(n):
        r = n.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
        return (r.y, r.x)
    return sorted(found, key=place)


def act(node):
    """Runs the node's first action. One that opens a modal window may answer only when that
    window ends, so a late answer is no failure: what the action did is checked after."""
    try:
        node.do_action(0)
    except GLib.GError:
        pass


def window_named(app, name, seconds=60):
    """The program's top-level window of that name once it shows, else None."""
    return wait_for(seconds, lambda: next((w for w in children(app) if w.get_name() == name and
                                           has(w, Atspi.StateType.SHOWING)), None))


def button_named(windows, name, seconds=60):
    """The first push button of that name in the windows (a list of nodes, or a function that
    gives them), waited for; None when none comes within the time."""
    def found():
        nodes = windows() if callable(windows) else windows
        return next((b for w in nodes for b in below(w, Atspi.Role.PUSH_BUTTON, name)), None)
    return wait_for(seconds, found)


def give_focus(node, window, seconds=20):
    """Gives the widget the keyboard focus in its top-level X window (an id, as xdotool gives it)
    and waits until the widget has it; False when it has not got it within the time."""
    def focused():
        if has(node, Atspi.StateType.FOCUSED):
            return True
        subprocess.run(["xdotool", "windowfocus", window], check=False, stderr=subprocess.DEVNULL)
        Atspi.Component.grab_focus(node)
        return False
    return wait_for(seconds, focused)


def x_window(title, seconds=20):
    """The id (as xdotool gives it) of the X window on the screen titled `title`, waited for; None
    when there is none within the time."""
    def found():
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$"],
                             capture_output=True, text=True).stdout.split()
        return ids[-1] if ids else None
    return wait_for(seconds, found)


def focused_widget(top, window, seconds=20):
    """Gives the top-level X window `window` the focus and waits for the widget below `top` (its
    node) that has the keyboard focus; None when none has it within the time."""
    def found():
        hits = find_all(top, lambda n: has(n, Atspi.StateType.FOCUSED), [])
        if hits:
            return hits[0]
        subprocess.run(["xdotool", "windowfocus", window], check=False, stderr=subprocess.DEVNULL)
        return None
    return wait_for(seconds, found)


def press_window(window, *names, seconds=20):
    """Gives the top-level X window the focus and presses the keys once it is seen to have it;
    False, with no key pressed, when it has not got it within the time."""
    def focused():
        now = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip()
        if now == window:
            return True
        subprocess.run(["xdotool", "windowfocus", window], check=False, stderr=subprocess.DEVNULL)
        return False
    if not wait_for(seconds, focused):
        return False
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)
    return True


def keys(node, *names, seconds=20):
    """Presses the keys (xdotool's names) once the node has the keyboard focus; False, with no key
    pressed, when it has not got it within the time."""
    if not wait_for(seconds, lambda: has(node, Atspi.StateType.FOCUSED)):
        return False
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)
    return True


def type_into(node, text, seconds=20):
    """Types the text once the node has the keyboard focus; False, with nothing typed, when it has
    not got it within the time."""
    if not wait_for(seconds, lambda: has(node, Atspi.StateType.FOCUSED)):
        return False
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)
    return True


def open_by_location(chooser, window, path, seconds=20):
    """Opens the path in a file dialog (its node, and its X window's id) through its location
    field: Ctrl+L to what has the focus there, the path put in whole (the field completes what is
    typed into it, key by key, with names of its own), then Return, pressed again while the dialog
    stays with the field in focus (it takes Return only once it has read the folder, which shows
    nowhere). False when a step does not hold."""
    focused = focused_widget(chooser, window, seconds)
    if focused is None or not keys(focused, "ctrl+l", seconds=seconds):
        return False
    field = wait_for(seconds, lambda: next((t for t in below(chooser, Atspi.Role.TEXT)
                                            if has(t, Atspi.StateType.FOCUSED)), None))
    if field is None:
        return False
    Atspi.EditableText.set_text_contents(field, path)
    if not wait_for(seconds, lambda: Atspi.Text.get_text(field, 0, -1) == path):
        return False
    for _ in range(3):
        if not keys(field, "Return", seconds=seconds) or wait_for(seconds / 2, lambda: gone(chooser)):
            break
    return gone(chooser)


def click(node):
    """Clicks the middle of the node with the pointer. What a click runs, runs outside any call of
    the accessibility bus; what a node's action runs, runs inside that call, and a key pressed
    into a dialog that such an action opened can hang the program's bridge to the bus for good."""
    e = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", str(e.x + e.width // 2), str(e.y + e.height // 2), "click", "1"],
                   check=True)


def click_row(menubar, title, path, seconds=20):
    """Opens the top menu `title` and the submenus of the path ("3D > Cube") and clicks the row,
    once it shows and is enabled: for a row whose dialogs then take keys. False, with the menus
    closed again, when the row does not come enabled within the time."""
    node = ([m for m in children(menubar) if m.get_name() == title] + [None])[0]
    if node is None:
        return False
    Atspi.Action.do_action(node, 0)
    parts = path.split(" > ")
    for i, part in enumerate(parts):
        last = i == len(parts) - 1
        node = wait_for(seconds, lambda: ([c for c in children(node) if (c.get_name() or "").strip() == part and
                                           (c.get_role() == Atspi.Role.MENU) != last and
                                           has(c, Atspi.StateType.SHOWING)] + [None])[0])
        if node is None:
            close_menus(menubar)
            return False
        if not last:
            Atspi.Action.do_action(node, 0)
    if not wait_for(seconds, lambda: has(node, Atspi.StateType.SENSITIVE)):
        close_menus(menubar)
        return False
    click(node)
    return True


def close_menus(menubar, tries=4):
    """Closes the bar's open menus, submenus included, with Escape, which an open menu takes
    whichever window has the focus; the key goes only while a menu is seen open, and again only
    once it has had its time. (Clearing the bar's selection through the bus closes them too, but
    leaves the bar holding the pointer: the next click goes nowhere.) True once none is open and
    their rows have left the screen."""
    tops = children(menubar)
    opened = [m for m in tops if has(m, Atspi.StateType.SELECTED) or
              any(has(row, Atspi.StateType.SHOWING) for row in children(m)[:1])]

    def shut():
        return not any(has(m, Atspi.StateType.SELECTED) for m in tops)

    def off_screen():
        return not any(has(row, Atspi.StateType.SHOWING) for m in opened for row in children(m)[:1])
    for _ in range(tries):
        if wait_for(0, shut):
            return bool(wait_for(5, off_screen))
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        wait_for(2, shut)
    return bool(wait_for(0, shut) and wait_for(5, off_screen))


# What did not hold, in the order it was found; a test ends with 1 when there is any.
failures = []


def check(condition, what):
    """Notes and prints a condition that does not hold; gives the condition back."""
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def screenshot(window, path):
    """The X window's picture, dumped into `path`, as rows of 32-bit pixel values (the colour in
    the low 24 bits); ends the test on a dump of any other depth."""
    subprocess.run(["xwd", "-silent", "-id", window, "-out", path], check=True)
    with open(path, "rb") as f:
        data = f.read()
    header = struct.unpack(">25I", data[:100])
    size, width, height, order, bits, line, colours = (header[0], header[4], header[5], header[7],
                                                       header[11], header[12], header[19])
    if bits != 32:
        raise SystemExit(f"FAIL: a screenshot of {bits} bits a pixel")
    start = size + 12 * colours
    fmt = "<" if order == 0 else ">"
    return [struct.unpack_from(f"{fmt}{width}I", data, start + y * line) for y in range(height)]


# An action that opens a modal window answers only when that window closes: such actions run in a
# process of their own (this file run as a program), which the test does not wait for until its
# end (end_detached).
detached = []


def act_detached(pid, *where):
    """Runs in a process of its own the program's menu row ("menu", title, row), its tool button
    ("tool", name) or the button of one of its windows ("button", window name, a text in the window
    or "", button name)."""
    detached.append(subprocess.Popen([sys.executable, os.path.abspath(__file__), str(pid), *where]))


def run_row(pid, menubar, title, row):
    """Runs the menu row in a process of its own once the menu, opened here first, shows it
    enabled; false, with the failure noted, when it is missing or disabled."""
    top = [m for m in children(menubar) if m.get_name() == title][0]
    top.get_action_iface().do_action(0)
    node = wait_for(5, lambda: ([c for c in children(top) if (c.get_name() or "").strip() == row] + [None])[0])
    enabled = node is not None and wait_for(5, lambda: has(node, Atspi.StateType.SENSITIVE))
    check(close_menus(menubar), f"the menus stayed open over {title} > {row}")
    if not check(enabled, f"{title} > {row} is missing or disabled"):
        return False
    act_detached(pid, "menu", title, row)
    return True


def end_detached():
    for child in detached:
        try:
            child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()


def _act(pid, where):
    app = wait_for(10, lambda: application(pid))
    if where[0] == "menu":
        top = [m for m in children(below(app, Atspi.Role.MENU_BAR)[0]) if m.get_name() == where[1]][0]
        top.get_action_iface().do_action(0)
        node = wait_for(5, lambda: ([c for c in children(top) if (c.get_name() or "").strip() == where[2]] +
                                    [None])[0])
    elif where[0] == "tool":
        node = below(below(app, Atspi.Role.TOOL_BAR)[0], Atspi.Role.PUSH_BUTTON, where[1])[0]
    else:
        name, text, button = where[1:4]
        tops = [w for w in children(app) if w.get_name() == name and has(w, Atspi.StateType.SHOWING) and
                (not text or text in labels(w))]
        node = below(tops[-1], Atspi.Role.PUSH_BUTTON, button)[0]
    node.get_action_iface().do_action(0)


if __name__ == "__main__":
    _act(int(sys.argv[1]), sys.argv[2:])
