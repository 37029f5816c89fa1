"""Through the accessibility bus: clicks one row of the program's File menu, names the file in
the file dialog the row opened, or prints the text of the progress window while it is shown.
   voxtra_export_progress.py <pid> run <row name>
   voxtra_export_progress.py <pid> save-as <path>
   voxtra_export_progress.py <pid> progress-text"""
import sys

from atspi_support import (Atspi, below, children, click_row, focused_widget, gone, has, keys, program,
                           wait_for, x_window)

pid = int(sys.argv[1])
mode = sys.argv[2]


def fail(why):
    sys.exit("FAIL: " + why)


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


def window(test):
    return wait_for(20, lambda: ([w for w in children(app) if has(w, Atspi.StateType.SHOWING) and test(w)] +
                                 [None])[0])


app = program(pid, 20)
if mode == "run":
    # Clicked, not run through its action: the dialogs it opens take keys.
    bar = wait_for(20, lambda: (below(app, Atspi.Role.MENU_BAR) + [None])[0]) or fail("no menu bar")
    click_row(bar, "File", sys.argv[3]) or fail("no enabled row '%s'" % sys.argv[3])
elif mode == "save-as":
    chooser = window(lambda w: bool(below(w, Atspi.Role.FILE_CHOOSER))) or fail("no file dialog")
    field = focused_widget(chooser, x_window(chooser.get_name()) or fail("no file dialog on the screen"))
    if field is None or field.get_role() != Atspi.Role.TEXT:
        fail("the file dialog's name field does not have the focus")
    # Put in whole: the field completes what is typed into it, key by key, with names of its own.
    Atspi.EditableText.set_text_contents(field, sys.argv[3])
    if not wait_for(20, lambda: Atspi.Text.get_text(field, 0, -1) == sys.argv[3]):
        fail("the name field holds %r" % Atspi.Text.get_text(field, 0, -1))
    if not keys(field, "Return") or not wait_for(20, lambda: gone(chooser)):
        fail("the file dialog stayed after Return")
else:
    progress = window(lambda w: w.get_name() == "Now calculating !") or fail("no progress window")
    print("\n".join(labels(progress)))
