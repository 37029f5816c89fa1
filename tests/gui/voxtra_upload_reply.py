"""Through the accessibility bus, one step of the upload command of voxtra_upload_reply.sh; each
waits, with a limit, for the window and the widgets it works in.
   voxtra_upload_reply.py <pid> <server folder> row | sign-in | ok <window> | yes | reply
"reply" waits for the box with the server's reply and checks the head it shows."""
import os
import sys

from atspi_support import (Atspi, act, below, button_named, children, click_row, find_all, program, wait_for,
                           window_named)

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


def window(name):
    return window_named(app, name) or fail("no window '%s'" % name)


def dialogs():
    """The program's windows but its main one."""
    return [w for w in children(app) if not (w.get_name() or "").endswith(" - Strovik3D")]


def button(windows, name):
    return button_named(windows, name) or fail("no button '%s'" % name)


app = program(pid, 30)

if stage == "row":
    # Clicked, not run through its action: a key pressed into a dialog that such an action opened
    # could hang the program's bridge to the bus. The row is enabled once the window has taken in
    # the model, and a menu is brought up to date as it opens: it is opened again until then.
    bar = wait_for(30, lambda: (below(app, Atspi.Role.MENU_BAR) + [None])[0]) or fail("no menu bar")
    if not any(click_row(bar, "File", "Upload a current 3D model to database", 5) for _ in range(6)):
        fail("the upload row is not enabled")

elif stage == "sign-in":
    sign_in = window("Username and password")
    fields = wait_for(30, lambda: (lambda f: f if len(f) >= 2 else None)(
        find_all(sign_in, lambda n: n.get_role() in (Atspi.Role.TEXT, Atspi.Role.PASSWORD_TEXT), [])))
    if not fields:
        fail("the sign-in dialog has no user and password fields")
    Atspi.EditableText.set_text_contents(fields[0], "ann")
    Atspi.EditableText.set_text_contents(fields[1], "pw")
    if not wait_for(20, lambda: Atspi.Text.get_text(fields[0], 0, -1) == "ann"):
        fail("the user name did not go into its field")
    act(button([sign_in], "OK"))

elif stage == "ok":
    dialog = window(sys.argv[4])
    # The database dialog asks for its first user's projects as it opens.
    if sys.argv[4] == "Database information" and not wait_for(60, lambda: requests() == 3):
        fail("%d requests before the database dialog's OK, 3 expected" % requests())
    act(button([dialog], "OK"))

elif stage == "yes":
    act(button(dialogs, "Yes"))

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
