"""Through the accessibility bus: runs one menu row of the program, or prints the text of the
progress window while it is shown.
   voxtra_export_progress.py <pid> run <row name>
   voxtra_export_progress.py <pid> progress-text"""
import sys
import time

from atspi_support import Atspi, application, first

pid = int(sys.argv[1])
mode = sys.argv[2]


def labels(node):
    found = []
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        if child.get_role() == Atspi.Role.LABEL:
            found.append(child.get_name())
        found.extend(labels(child))
    return found


for _ in range(100):
    app = application(pid)
    if app is not None and mode == "run":
        item = first(app, Atspi.Role.MENU_ITEM, sys.argv[3])
        if item is not None:
            item.do_action(0)
            sys.exit(0)
    elif app is not None:
        for i in range(app.get_child_count()):
            window = app.get_child_at_index(i)
            if window is not None and window.get_name() == "Now calculating !":
                print("\n".join(labels(window)))
                sys.exit(0)
    time.sleep(0.05)
sys.exit(f"FAIL: {' '.join(sys.argv[2:])} found nothing")
