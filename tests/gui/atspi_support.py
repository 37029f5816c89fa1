"""What the window tests share: waiting for a condition, and finding a program and its widgets on
the accessibility bus."""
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
