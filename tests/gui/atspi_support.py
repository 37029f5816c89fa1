"""What the window tests share: waiting for a condition, finding a program and its widgets on the
accessibility bus, noting the checks that fail, reading a window's picture, and running the
program's actions that open a modal window in a process of their own (this file, run as a
program)."""
import os
import struct
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def wait_for(seconds, condition):
    """The condition's first true value within the time, else None."""
    end = time.time() + seconds
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return None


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
    subprocess.run(["xdotool", "key", "Escape", "Escape"], check=False)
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
