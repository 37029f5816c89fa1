"""Through the accessibility bus: runs one menu row of the program, or prints the names of the
program's windows (the main frame's title and any dialog), one a line.
   voxtra_save_after_open.py <pid> run <row name>
   voxtra_save_after_open.py <pid> windows"""
import sys
import time

from atspi_support import Atspi, application, first

pid = int(sys.argv[1])
mode = sys.argv[2]


for _ in range(100):
    app = application(pid)
    if app is not None and mode == "run":
        item = first(app, Atspi.Role.MENU_ITEM, sys.argv[3])
        if item is not None:
            item.do_action(0)
            sys.exit(0)
    elif app is not None and mode == "windows":
        names = [app.get_child_at_index(i) for i in range(app.get_child_count())]
        print("\n".join(w.get_name() for w in names if w is not None))
        sys.exit(0)
    time.sleep(0.05)
sys.exit(f"FAIL: {' '.join(sys.argv[2:])} found nothing")
