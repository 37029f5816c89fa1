"""Through the accessibility bus, one step of the upload command of voxtra_upload_reply.sh; the
shell waits for each window before the step that works in it.
   voxtra_upload_reply.py <pid> <server folder> row | sign-in | ok <window> | yes | reply
"reply" waits for the box with the server's reply and checks the head it shows."""
import os
import sys

from atspi_support import Atspi, below, children, find_all, program, wait_for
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


def window(name):
    return next((w for w in children(app) if w.get_name() == name), None)


def dialogs():
    """The program's windows but its main one."""
    return [w for w in children(app) if not (w.get_name() or "").endswith(" - Strovik3D")]


def button(node, name):
    found = below(node, Atspi.Role.PUSH_BUTTON, name)
    return found[0] if found else fail("no button '%s'" % name)


app = program(pid, 30)

if stage == "row":
    rows = below(app, Atspi.Role.MENU_ITEM, "Upload a current 3D model to database")
    if not rows:
        fail("no upload row in the menus")
    act(rows[0])

elif stage == "sign-in":
    sign_in = window("Username and password") or fail("no sign-in dialog")
    fields = find_all(sign_in, lambda n: n.get_role() in (Atspi.Role.TEXT, Atspi.Role.PASSWORD_TEXT), [])
    if len(fields) < 2:
        fail("the sign-in dialog has %d text fields" % len(fields))
    Atspi.EditableText.set_text_contents(fields[0], "ann")
    Atspi.EditableText.set_text_contents(fields[1], "pw")
    act(button(sign_in, "OK"))

elif stage == "ok":
    dialog = window(sys.argv[4]) or fail("no dialog '%s'" % sys.argv[4])
    # The database dialog asks for its first user's projects as it opens.
    if sys.argv[4] == "Database information" and not wait_for(60, lambda: requests() == 3):
        fail("%d requests before the database dialog's OK, 3 expected" % requests())
    act(button(dialog, "OK"))

elif stage == "yes":
    asked = [b for w in dialogs() for b in below(w, Atspi.Role.PUSH_BUTTON, "Yes")]
    act(asked[0] if asked else fail("no question before the upload"))

elif stage == "reply":
    def shown():
        labels = [n.get_name() for w in dialogs() for n in below(w, Atspi.Role.LABEL)
                  if (n.get_name() or "").startswith("Stored:")]
        return labels[0] if labels else None
    text = wait_for(90, shown) or fail("no box with the server's reply")
    head = ("Stored:" + "0123456789abcdef" * 6)[:80] + "..."
    if text != head:
        fail("the reply box shows %d characters: %r" % (len(text), text[:300]))
print("done", flush=True)
