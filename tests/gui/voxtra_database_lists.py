"""Through the accessibility bus, one step of the upload command against the fake database server
of voxtra_database_lists.sh; the shell waits for each window before the step that reads it (a
script's picture of the program's windows stays as it was when the script began).
   voxtra_database_lists.py <pid> <server folder>
       row | sign-in | lists | chosen | ok <window> | yes | reply
"lists" checks the database dialog on 20,000 users and projects: its lists drop down, a typed text
narrows the user list to the names that hold it, a pick chooses; "chosen" checks what a pick and an
Enter chose. "reply" checks the head of the server's reply in its box. The waits are limits, not
timings; the times printed are for the reader."""
import os
import sys
import time

from atspi_support import Atspi, find_all, program, wait_for
from gi.repository import GLib

pid = int(sys.argv[1])
server = sys.argv[2]
stage = sys.argv[3]


def fail(why):
    sys.exit("FAIL: " + why)


def act(node):
    """Runs the node's first action; one that opens a modal dialog may answer only when that
    dialog ends, so a late answer is no failure: what the action did is checked after."""
    try:
        node.do_action(0)
    except GLib.GError:
        pass


def requests():
    try:
        with open(os.path.join(server, "requests")) as f:
            return int(f.read().strip() or 0)
    except (OSError, ValueError):
        return 0


def window(app, name):
    for i in range(app.get_child_count()):
        w = app.get_child_at_index(i)
        if w is not None and w.get_name() == name:
            return w
    return None


def child(node, role):
    for i in range(node.get_child_count()):
        c = node.get_child_at_index(i)
        if c is not None and c.get_role() == role:
            return c
    return None


def find(node, test):
    """Every node below `node` that passes the test, not looking into the rows of drop-down lists."""
    found = []
    for i in range(node.get_child_count()):
        c = node.get_child_at_index(i)
        if c is None:
            continue
        if test(c):
            found.append(c)
        if c.get_role() != Atspi.Role.MENU:
            found.extend(find(c, test))
    return found


def dialogs():
    """The program's windows but its main one."""
    shown = [app.get_child_at_index(i) for i in range(app.get_child_count())]
    return [w for w in shown if w is not None and not (w.get_name() or "").endswith(" - Strovik3D")]


def button(node, name):
    nodes = dialogs() if node is None else [node]
    found = [b for n in nodes for b in find(n, lambda c: c.get_role() == Atspi.Role.PUSH_BUTTON
                                            and c.get_name() == name)]
    return found[0] if found else None


def rows(menu):
    """The list's rows; None while they are being replaced."""
    try:
        return [menu.get_child_at_index(i).get_name() for i in range(menu.get_child_count())]
    except (GLib.GError, AttributeError):
        return None


def text(combo):
    """The box's text; None while it cannot be read."""
    try:
        return Atspi.Text.get_text(child(combo, Atspi.Role.TEXT), 0, -1)
    except (GLib.GError, TypeError):
        return None


def drop_down(combo):
    menu = child(combo, Atspi.Role.MENU)
    start = time.time()
    act(combo)
    if not wait_for(60, lambda: menu.get_state_set().contains(Atspi.StateType.SHOWING)):
        fail("the list did not drop down")
    return menu, time.time() - start


app = program(pid, 30)

if stage == "row":
    row = find_all(app, lambda n: n.get_role() == Atspi.Role.MENU_ITEM
                   and n.get_name() == "Upload a current 3D model to database", [])
    if not row:
        fail("no upload row in the menus")
    act(row[0])

elif stage == "sign-in":
    sign_in = window(app, "Username and password") or fail("no sign-in dialog")
    fields = find(sign_in, lambda n: n.get_role() in (Atspi.Role.TEXT, Atspi.Role.PASSWORD_TEXT))
    Atspi.EditableText.set_text_contents(fields[0], "ann")
    Atspi.EditableText.set_text_contents(fields[1], "pw")
    act(button(sign_in, "OK"))

elif stage == "lists":
    dialog = window(app, "Database information") or fail("no database dialog")
    if requests() != 3:
        fail("%d requests before the dialog, 3 expected (sign-in, users, projects)" % requests())
    combos = find(dialog, lambda n: n.get_role() == Atspi.Role.COMBO_BOX)
    if len(combos) != 2:
        fail("%d drop-downs in the database dialog" % len(combos))
    users, projects = combos
    if text(users) != "Surveyor 1" or text(projects) != "Project 1":
        fail("the dialog opened on '%s' and '%s'" % (text(users), text(projects)))

    for combo, first in ((users, "-----"), (projects, "Project 1")):
        menu, took = drop_down(combo)
        shown = rows(menu) or []
        print("a list of %d rows dropped down in %.2f s" % (len(shown), took))
        if not shown or shown[0] != first or len(shown) > 200:
            fail("the list holds %d rows from '%s'" % (len(shown), shown[0] if shown else ""))
        # Closed again by the row already chosen.
        act(menu.get_child_at_index(1 if first == "-----" else 0))
        wait_for(10, lambda: not menu.get_state_set().contains(Atspi.StateType.SHOWING))

    # A typed text, in another letter case, narrows the users to the names that hold it.
    Atspi.EditableText.set_text_contents(child(users, Atspi.Role.TEXT), "surveyor 1999")
    expected = ["Surveyor 1999"] + ["Surveyor 1999%d" % d for d in range(10)]
    menu = child(users, Atspi.Role.MENU)
    if not wait_for(20, lambda: rows(menu) == expected):
        fail("typing narrowed the users to %s" % (rows(menu) or [])[:20])
    menu, took = drop_down(users)
    picked = [menu.get_child_at_index(i) for i in range(menu.get_child_count())]
    act([r for r in picked if r.get_name() == "Surveyor 1999"][0])
    # The pick asks for the user's projects.
    if not wait_for(60, lambda: requests() == 4):
        fail("picking a user asked for no projects")
    if not wait_for(20, lambda: text(users) == "Surveyor 1999"):
        fail("the user box shows '%s' after the pick" % text(users))

    # The shell types a project name in another letter case, and Enter.
    Atspi.Component.grab_focus(child(projects, Atspi.Role.TEXT))

elif stage == "chosen":
    dialog = window(app, "Database information") or fail("no database dialog")
    users, projects = find(dialog, lambda n: n.get_role() == Atspi.Role.COMBO_BOX)
    if not wait_for(20, lambda: (text(users), text(projects)) == ("Surveyor 1999", "Project 1234")):
        fail("the dialog shows '%s' and '%s' after Enter" % (text(users), text(projects)))
    act(button(dialog, "OK"))

elif stage == "ok":
    act(button(window(app, sys.argv[4]) or fail("no dialog '%s'" % sys.argv[4]), "OK"))

elif stage == "yes":
    act(button(None, "Yes") or fail("no question before the upload"))

elif stage == "reply":
    found = [label for w in dialogs() for label in find(
        w, lambda n: n.get_role() == Atspi.Role.LABEL and "Registered" in (n.get_name() or ""))]
    if not found:
        fail("no box with the server's reply")
    shown = found[0].get_name()
    head = "\n".join("<p>Registered row %05d: model stored under project 7 evil</p>" % i for i in range(1, 9))
    if shown != head + "\n...":
        fail("the reply box shows %d characters: %r" % (len(shown), shown[:300]))
print("done", flush=True)
