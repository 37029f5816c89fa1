#!/usr/bin/python3
"""Brannock's read-me and About dialogs as the window shows them: the read-me dialog holds a drawn
picture of the suite's packages (a banner, a column a package in its own colour, modules in white
boxes), not an empty placeholder; the About box is wide enough for its caption in the title bar
beside the window manager's buttons, so the caption is never cut to "...".

Usage: brannock_dialogs.py <brannock program>; run inside dbus-run-session with a display."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
from PIL import Image, ImageFont  # noqa: E402

import atspi_support  # noqa: E402
from atspi_support import find_all, press_window, wait_for  # noqa: E402

program = sys.argv[1]
home = tempfile.mkdtemp(prefix="brannock-dialogs-")
config = os.path.join(home, "config", "quellion")
os.makedirs(config, mode=0o700)
with open(os.path.join(config, "Brannock.ini"), "w", newline="") as f:
    f.write("[General]\r\nsQuellionServer=https://127.0.0.1:1\r\nsSecureStatusHost=127.0.0.1:1\r\n")
out = open(os.path.join(home, "out.txt"), "w")
brannock = subprocess.Popen([program], env=dict(os.environ, QUELLION_HOME=home, ASAN_OPTIONS="detect_leaks=0"),
                            stdout=out, stderr=subprocess.STDOUT)


def fail(text):
    print("FAIL: " + text)
    print(open(os.path.join(home, "out.txt"), errors="replace").read()[-2000:])
    sys.exit(1)


def window(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], capture_output=True, text=True)
    return found.stdout.split()[-1] if found.stdout.split() else None


def geometry(wid):
    info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    value = {}
    for line in info.splitlines():
        key, _, rest = line.strip().partition(":")
        value[key] = rest.strip()
    return (int(value["Absolute upper-left X"]), int(value["Absolute upper-left Y"]), int(value["Width"]),
            int(value["Height"]))


def screenshot(wid):
    """The window's picture (the screen's for "root"), read from xwd's 24- or 32-bit form."""
    data = subprocess.run(["xwd", "-silent"] + (["-root"] if wid == "root" else ["-id", wid]), capture_output=True,
                          check=True).stdout
    header = struct.unpack(">25I", data[:100])
    size, width, height, order, bits, line, colours = (header[0], header[4], header[5], header[7], header[11],
                                                       header[12], header[19])
    if bits not in (24, 32):
        fail("a %d-bit screenshot" % bits)
    pixels = data[size + 12 * colours:size + 12 * colours + line * height]
    raw = {(32, 0): "BGRX", (32, 1): "XRGB", (24, 0): "BGR", (24, 1): "RGB"}[(bits, order)]
    return Image.frombytes("RGB", (width, height), pixels, "raw", raw, line)


def application():
    return atspi_support.application(brannock.pid)


def button(name):
    app = application()
    if app is None:
        return None
    found = find_all(app, lambda n: n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == name and
                     n.get_state_set().contains(Atspi.StateType.SHOWING), [])
    return found[0] if found else None


def press(node):
    r = node.get_extents(Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", str(r.x + r.width // 2), str(r.y + r.height // 2), "click", "1"])


try:
    if not wait_for(30, lambda: window("^ Brannock$")):
        fail("no window named ' Brannock'")

    # The read-me dialog: a picture of the packages fills it.
    readme = wait_for(20, lambda: button("Readme: Quellion Packages and Modules "))
    if not readme:
        fail("no read-me button")
    press(readme)
    dialog = wait_for(20, lambda: window("^Quellion Packages and Modules$"))
    if not dialog:
        fail("the read-me dialog did not open")
    def drawn():
        s = screenshot(dialog)
        c = s.crop((0, 0, s.size[0], min(s.size[1], 250))).getcolors(1 << 20)
        return s if s.size[0] >= 800 and s.size[1] >= 240 and c is not None and len(c) >= 40 else None

    shot = wait_for(5, drawn) or screenshot(dialog)
    width, height = shot.size
    if width < 800 or height < 240:
        fail("the read-me dialog is %d x %d, too small for its picture" % (width, height))
    # The picture's upper part: the banner's blue and the three packages' colours, and many shades
    # of drawn text; a placeholder is one flat colour with a line of text.
    picture = shot.crop((0, 0, width, min(height, 250)))
    colours = picture.getcolors(1 << 20)
    if colours is None or len(colours) < 40:
        fail("the picture has %s colours: a placeholder, not a drawing" % (None if colours is None else len(colours)))
    wanted = {"banner": (24, 72, 128), "first package": (40, 110, 70), "second package": (30, 80, 150),
              "third package": (150, 90, 30)}
    present = {c for _, c in colours}
    for name, rgb in wanted.items():
        if not any(all(abs(a - b) <= 8 for a, b in zip(rgb, c)) for c in present):
            fail("the picture shows no %s colour %s" % (name, rgb))
    shot.save(os.path.join(os.environ.get("BRANNOCK_SCREENSHOT_DIR", home), "readme.png"))
    # Its one button, "OK", is the default: Return closes it.
    if not press_window(dialog, "Return"):
        fail("the read-me dialog did not take the focus")
    if not wait_for(10, lambda: not window("^Quellion Packages and Modules$")):
        fail("the read-me dialog stayed after OK")

    # The About box, reached from the advanced options, once the main window has the focus back:
    # a click that comes sooner may reach a window that does not take it yet.
    def main_active():
        app = application()
        return app is not None and find_all(app, lambda n: n.get_name() == " Brannock" and
                                            n.get_state_set().contains(Atspi.StateType.ACTIVE), [])
    if not wait_for(10, main_active):
        fail("the main window did not take the focus back after the read-me dialog")
    press(wait_for(10, lambda: button("Advanced options")) or fail("no 'Advanced options' button"))
    press(wait_for(20, lambda: button("About Brannock")) or fail("no 'About Brannock' button"))
    about = wait_for(20, lambda: window("^About Brannock$"))
    if not about:
        fail("the About box did not open")
    # The caption as a title bar writes it (bold, a size above the dialogs' text), and room for
    # the window manager's buttons beside it.
    title = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 16)
    needed = int(title.getlength("About Brannock")) + 100
    wait_for(5, lambda: geometry(about)[2] >= needed)
    _, _, about_width, _ = geometry(about)
    if about_width < needed:
        fail("the About box is %d wide; its caption needs %d beside the title bar's buttons" % (about_width, needed))
    if os.environ.get("BRANNOCK_SCREENSHOT_DIR"):
        screenshot("root").save(os.path.join(os.environ["BRANNOCK_SCREENSHOT_DIR"], "about-screen.png"))
    print("PASS: read-me picture and an About box %d wide" % about_width)
finally:
    if brannock.poll() is None:
        brannock.kill()
        brannock.wait()
    shutil.rmtree(home, ignore_errors=True)
