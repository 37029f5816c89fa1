"""Through the accessibility bus, one step of the upload command against the fake database server
of voxtra_database_lists.sh.
   voxtra_database_lists.py <pid> <server folder>
       row | sign-in | lists <X window of the dialog> | chosen | ok <window> | yes | reply
"lists" checks the database dialog on 20,000 users and projects: its lists drop down, a typed text
narrows the user list to the names that hold it, and each user picked in turn lists its own
projects, of which a typed name with Enter, then a row, is chosen; "chosen" checks what the
dialog holds before its OK. "reply" checks the head of the server's reply in its box. Every step
waits, with a limit, for the state it reads; the times printed are for the reader."""
import os
import sys
import time

from atspi_support import (Atspi, act, below, button_named, click_row, give_focus, gone, has, keys, program,
                           type_into, wait_for, window_named)
from gi.repository import GLib

pid = int(sys.argv[1])
server = sys.argv[2]
stage = sys.argv[3]


def fail(why):
    sys.exit("FAIL: " + why)


def requests():
    try:
        with open(os.path.join(server, "requests")) as f:
            return int(f.read().strip() or 0)
    except (OSError, ValueError):
        return 0


def bodies():
    try:
        with open(os.path.join(server, "request-bodies")) as f:
            return f.read().splitlines()
    except OSError:
        return []


def window(name):
    return window_named(app, name) or fail("no window '%s'" % name)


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
    """The window's button of that name (any dialog's when `node` is None), waited for."""
    return button_named(dialogs if node is None else [node], name) or fail("no button '%s'" % name)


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


def shows(combo, wanted, what):
    if not wait_for(60, lambda: text(combo) == wanted):
        fail("%s: the box shows '%s', not '%s'" % (what, text(combo), wanted))


def drop_down(combo):
    menu = child(combo, Atspi.Role.MENU)
    start = time.time()
    act(combo)
    if not wait_for(60, lambda: has(menu, Atspi.StateType.SHOWING)):
        fail("the list did not drop down")
    return menu, time.time() - start


def pick(combo, name):
    """Drops the list down and picks the row of that name; the list closes."""
    menu, _ = drop_down(combo)
    row = wait_for(20, lambda: ([r for r in (menu.get_child_at_index(i) for i in range(menu.get_child_count()))
                                 if r is not None and r.get_name() == name] + [None])[0])
    if row is None:
        fail("no row '%s' in the list of %s" % (name, rows(menu)[:20]))
    act(row)
    if not wait_for(20, lambda: not has(menu, Atspi.StateType.SHOWING)):
        fail("the list stayed down after the pick of '%s'" % name)


def listed(combo, expected, what):
    """The rows the list drops down with are `expected`; it is closed again by its chosen row."""
    menu, _ = drop_down(combo)
    if not wait_for(20, lambda: rows(menu) == expected):
        fail("%s: the list holds %s" % (what, (rows(menu) or [])[:12]))
    act(menu.get_child_at_index(0))
    if not wait_for(20, lambda: not has(menu, Atspi.StateType.SHOWING)):
        fail("%s: the list stayed down" % what)


def choose_user(users, typed, name, asked):
    """Narrows the users to a typed text, picks the user, and waits for the projects asked."""
    Atspi.EditableText.set_text_contents(child(users, Atspi.Role.TEXT), typed)
    menu = child(users, Atspi.Role.MENU)
    if not wait_for(20, lambda: name in (rows(menu) or [])):
        fail("typing '%s' narrowed the users to %s" % (typed, (rows(menu) or [])[:20]))
    pick(users, name)
    if not wait_for(60, lambda: requests() == asked):
        fail("picking '%s' asked for no projects (%d requests)" % (name, requests()))
    shows(users, name, "the user picked")


def sites(user, count):
    return ["Site %d-%02d" % (user, k) for k in range(1, count + 1)]


app = program(pid, 30)

if stage == "row":
    # Clicked, not run through its action: the command's dialogs take keys. The row is enabled
    # once the window has taken in the model, and a menu is brought up to date as it opens: it is
    # opened again until then.
    bar = wait_for(30, lambda: (below(app, Atspi.Role.MENU_BAR) + [None])[0]) or fail("no menu bar")
    if not any(click_row(bar, "File", "Upload a current 3D model to database", 5) for _ in range(6)):
        fail("the upload row is not enabled")

elif stage == "sign-in":
    sign_in = window("Username and password")
    fields = wait_for(30, lambda: find(sign_in, lambda n: n.get_role() in (Atspi.Role.TEXT,
                                                                             Atspi.Role.PASSWORD_TEXT)))
    if not fields or len(fields) < 2:
        fail("the sign-in dialog has no user and password fields")
    Atspi.EditableText.set_text_contents(fields[0], "ann")
    Atspi.EditableText.set_text_contents(fields[1], "pw")
    if not wait_for(20, lambda: Atspi.Text.get_text(fields[0], 0, -1) == "ann"):
        fail("the user name did not go into its field")
    act(button(sign_in, "OK"))

elif stage == "lists":
    dialog = window("Database information")
    if not wait_for(30, lambda: requests() >= 3) or requests() != 3:
        fail("%d requests before the dialog, 3 expected (sign-in, users, projects)" % requests())
    combos = wait_for(30, lambda: (lambda c: c if len(c) == 2 else None)(
        find(dialog, lambda n: n.get_role() == Atspi.Role.COMBO_BOX)))
    if not combos:
        fail("no two drop-downs in the database dialog")
    users, projects = combos
    if not wait_for(30, lambda: (text(users), text(projects)) == ("Surveyor 1", "Project 1")):
        fail("the dialog opened on '%s' and '%s'" % (text(users), text(projects)))

    for combo, first in ((users, "-----"), (projects, "Project 1")):
        menu, took = drop_down(combo)
        shown = wait_for(20, lambda: rows(menu)) or []
        print("a list of %d rows dropped down in %.2f s" % (len(shown), took))
        if not shown or shown[0] != first or len(shown) > 200:
            fail("the list holds %d rows from '%s'" % (len(shown), shown[0] if shown else ""))
        # Closed again by the row already chosen.
        act(menu.get_child_at_index(1 if first == "-----" else 0))
        if not wait_for(20, lambda: not has(menu, Atspi.StateType.SHOWING)):
            fail("the list stayed down")

    # A typed text, in another letter case, narrows the users to the names that hold it.
    Atspi.EditableText.set_text_contents(child(users, Atspi.Role.TEXT), "surveyor 1999")
    expected = ["Surveyor 1999"] + ["Surveyor 1999%d" % d for d in range(10)]
    menu = child(users, Atspi.Role.MENU)
    if not wait_for(20, lambda: rows(menu) == expected):
        fail("typing narrowed the users to %s" % (rows(menu) or [])[:20])

    # Each user picked lists its own projects, the first of them chosen.
    pick(users, "Surveyor 1999")
    if not wait_for(60, lambda: requests() == 4):
        fail("picking a user asked for no projects")
    shows(users, "Surveyor 1999", "the user picked")
    shows(projects, "Site 1999-01", "the first user's projects")
    listed(projects, sites(1999, 40), "the projects of Surveyor 1999")
    choose_user(users, "surveyor 2000", "Surveyor 2000", 5)
    shows(projects, "Site 2000-01", "the second user's projects")
    listed(projects, sites(2000, 12), "the projects of Surveyor 2000")
    asked = wait_for(20, lambda: (lambda b: b[3:5] if len(b) >= 5 else None)(bodies()))
    if asked != ["user_id=1999", "user_id=2000"]:
        fail("the projects were asked with %s" % bodies()[3:])

    # A project name typed in another letter case, and Enter, chooses the project so named.
    box = child(projects, Atspi.Role.TEXT)
    if not give_focus(box, sys.argv[4]):
        fail("the project box did not take the focus")
    if not keys(box, "ctrl+a") or not type_into(box, "site 2000-07") or not keys(box, "Return"):
        fail("the project box lost the focus")
    shows(projects, "Site 2000-07", "Enter on a typed project name")
    # Then a row: the upload goes to the project the row names.
    pick(projects, "Site 2000-12")
    shows(projects, "Site 2000-12", "the project row picked")

elif stage == "chosen":
    dialog = window("Database information")
    users, projects = find(dialog, lambda n: n.get_role() == Atspi.Role.COMBO_BOX)
    if not wait_for(20, lambda: (text(users), text(projects)) == ("Surveyor 2000", "Site 2000-12")):
        fail("the dialog shows '%s' and '%s' before its OK" % (text(users), text(projects)))
    act(button(dialog, "OK"))
    if not wait_for(60, lambda: gone(dialog)):
        fail("the database dialog stayed after its OK")

elif stage == "ok":
    act(button(window(sys.argv[4]), "OK"))

elif stage == "yes":
    act(button(None, "Yes"))

elif stage == "reply":
    head = "\n".join("<p>Registered row %05d: model stored under project 7 evil</p>" % i for i in range(1, 9))

    def reply():
        found = [label for w in dialogs() for label in find(
            w, lambda n: n.get_role() == Atspi.Role.LABEL and "Registered" in (n.get_name() or ""))]
        return found[0].get_name() if found else None
    shown = wait_for(120, reply)
    if shown is None:
        fail("no box with the server's reply")
    if shown != head + "\n...":
        fail("the reply box shows %d characters: %r" % (len(shown), shown[:300]))
print("done", flush=True)
