"""Through the accessibility bus: clicks one row of the program's File menu, opens a file of the
folder that the file dialog the row opened lists, or prints the names of the program's windows
(the main frame's title and any dialog), one a line.
   voxtra_save_after_open.py <pid> run <row name>
   voxtra_save_after_open.py <pid> open <path>
   voxtra_save_after_open.py <pid> windows"""
import os
import subprocess
import sys

from atspi_support import Atspi, below, children, click_row, find_all, gone, has, program, wait_for

pid = int(sys.argv[1])
mode = sys.argv[2]


def fail(why):
    sys.exit("FAIL: " + why)


app = program(pid, 20)
if mode == "run":
    # Clicked, not run through its action: the dialogs it opens take keys.
    bar = wait_for(20, lambda: (below(app, Atspi.Role.MENU_BAR) + [None])[0]) or fail("no menu bar")
    click_row(bar, "File", sys.argv[3]) or fail("no enabled row '%s'" % sys.argv[3])
elif mode == "open":
    # The dialog lists the folder of the open model, where the file is: its row is double-clicked
    # once listed (a path typed into the location field is taken only once the field has read
    # the folder, which shows nowhere).
    chooser = wait_for(20, lambda: ([w for w in children(app) if has(w, Atspi.StateType.SHOWING) and
                                     below(w, Atspi.Role.FILE_CHOOSER)] + [None])[0]) or fail("no file dialog")
    name = os.path.basename(sys.argv[3])
    cell = wait_for(20, lambda: (find_all(chooser, lambda n: n.get_role() == Atspi.Role.TABLE_CELL and
                                          n.get_name() == name and has(n, Atspi.StateType.SHOWING), []) +
                                 [None])[0]) or fail("the file dialog does not list %s" % name)
    e = Atspi.Component.get_extents(cell, Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", str(e.x + e.width // 2), str(e.y + e.height // 2),
                    "click", "--repeat", "2", "--delay", "80", "1"], check=True)
    if not wait_for(20, lambda: gone(chooser)):
        fail("the file dialog stayed after a double click on %s" % name)
else:
    print("\n".join(w.get_name() for w in children(app)))
