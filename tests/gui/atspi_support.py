"""What the window tests share: waiting for a condition, finding a program and its widgets on the
accessibility bus, noting the checks that fail, and reading a window's picture."""
import struct
import subprocess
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
    return node.get_state_set().contains(state)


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
