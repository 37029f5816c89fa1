"""Through the accessibility bus, one step on the running program; what it reads is printed.
   voxtra_save_name.py <pid> tool <button>       runs a toolbar button
   voxtra_save_name.py <pid> row <text>          runs the menu row whose name ends with the text
   voxtra_save_name.py <pid> push <button>       runs a push button of any window but the frame
   voxtra_save_name.py <pid> focused-text <title>  the text of the focused field of that window,
                                                 given the focus
   voxtra_save_name.py <pid> open <title> <path>  opens the path in the file dialog of that title
   voxtra_save_name.py <pid> labels <title>      the labels of that window ("message": the message
                                                 box), one a line
   voxtra_save_name.py <pid> recent              the recent-file rows of the File menu, one a line
Each waits, with a bound, for what it needs and fails when it does not come."""
import sys
import warnings

from atspi_support import (Atspi, application, below, children, focused_widget, has, open_by_location, program,
                           wait_for, x_window)

warnings.simplefilter("ignore", DeprecationWarning)

pid = int(sys.argv[1])
mode = sys.argv[2]
arg = sys.argv[3] if len(sys.argv) > 3 else None


def fail(what):
    raise SystemExit(f"FAIL: {what}")


def act(node):
    node.get_action_iface().do_action(0)


def frame():
    return wait_for(10, lambda: ([w for w in children(application(pid) or program(pid))
                                  if w.get_role() == Atspi.Role.FRAME] + [None])[0])


def window(title):
    """The shown top-level window of that title that is not the frame; a message box is named
    after its kind on the bus, and "message" names it here."""
    def found():
        for w in children(application(pid) or program(pid)):
            named = w.get_role() == Atspi.Role.ALERT if title == "message" else w.get_name() == title
            if w.get_role() != Atspi.Role.FRAME and named and has(w, Atspi.StateType.SHOWING):
                return w
        return None
    return wait_for(15, found)


def menu_items():
    return below(frame(), Atspi.Role.MENU_ITEM)


if mode == "tool":
    bar = wait_for(10, lambda: (below(frame(), Atspi.Role.TOOL_BAR) + [None])[0])
    button = wait_for(10, lambda: [b for b in below(bar, Atspi.Role.PUSH_BUTTON, arg)
                                   if has(b, Atspi.StateType.SENSITIVE)])
    if not button:
        fail(f"no toolbar button {arg!r} that can be pressed")
    act(button[0])
elif mode == "row":
    row = wait_for(10, lambda: [m for m in menu_items() if (m.get_name() or "").endswith(arg)])
    if not row:
        fail(f"no menu row ending with {arg!r}")
    act(row[0])
elif mode == "push":
    def buttons():
        for w in children(application(pid) or program(pid)):
            if w.get_role() != Atspi.Role.FRAME and has(w, Atspi.StateType.SHOWING):
                found = [b for b in below(w, Atspi.Role.PUSH_BUTTON, arg) if has(b, Atspi.StateType.SHOWING)]
                if found:
                    return found
        return None
    found = wait_for(15, buttons)
    if not found:
        fail(f"no button {arg!r} shown")
    act(found[0])
elif mode == "focused-text":
    w = window(arg)
    if w is None:
        fail(f"no window {arg!r}")
    # Without a window manager a new window has no focus until it is given it.
    field = focused_widget(w, x_window(arg) or fail(f"no window {arg!r} on the screen"))
    if field is None or field.get_role() != Atspi.Role.TEXT:
        fail(f"no focused field in {arg!r}")
    print(field.get_text_iface().get_text(0, -1))
elif mode == "open":
    w = window(arg)
    if w is None:
        fail(f"no window {arg!r}")
    if not open_by_location(w, x_window(arg) or fail(f"no window {arg!r} on the screen"), sys.argv[4]):
        fail(f"the file dialog {arg!r} did not open {sys.argv[4]!r}")
elif mode == "labels":
    w = window(arg)
    if w is None:
        fail(f"no window {arg!r}")
    labels = wait_for(10, lambda: [n.get_name() for n in below(w, Atspi.Role.LABEL) if n.get_name()])
    print("\n".join(labels or []))
elif mode == "recent":
    # The rows are named "<n> <path>": a number, a blank and the file.
    rows = [m.get_name() for m in menu_items()
            if (m.get_name() or "")[:1].isdigit() and " " in m.get_name()]
    print("\n".join(rows))
else:
    fail(f"no mode {mode}")
