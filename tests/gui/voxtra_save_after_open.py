"""Through the accessibility bus: runs one menu row of the program, or prints the names of the
program's windows (the main frame's title and any dialog), one a line.
   voxtra_save_after_open.py <pid> run <row name>
   voxtra_save_after_open.py <pid> windows"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

pid = int(sys.argv[1])
mode = sys.argv[2]


def find(node, role, name):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        if child.get_role() == role and child.get_name() == name:
            return child
        found = find(child, role, name)
        if found is not None:
            return found
    return None


for _ in range(100):
    desktop = Atspi.get_desktop(0)
    apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
    apps = [a for a in apps if a is not None and a.get_process_id() == pid]
    if apps and mode == "run":
        item = find(apps[0], Atspi.Role.MENU_ITEM, sys.argv[3])
        if item is not None:
            item.do_action(0)
            sys.exit(0)
    elif apps and mode == "windows":
        names = [apps[0].get_child_at_index(i) for i in range(apps[0].get_child_count())]
        print("\n".join(w.get_name() for w in names if w is not None))
        sys.exit(0)
    time.sleep(0.05)
sys.exit(f"FAIL: {' '.join(sys.argv[2:])} found nothing")
