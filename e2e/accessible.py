"""What a screen reader finds in the editor's windows, read through AT-SPI while the windows
are driven by real keys (xdotool). Run by accessible.sh, which starts the editor under Xvfb
on a private accessibility bus; exits non-zero, saying what is wrong, at the first fault."""

import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi


def fail(what):
    print(f"FAILED: {what}", file=sys.stderr)
    sys.exit(1)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "80", *names], check=True)


def focus_window(title):
    ids = subprocess.run(["timeout", "10", "xdotool", "search", "--sync", "--onlyvisible",
                          "--name", title], capture_output=True, text=True).stdout.split()
    if not ids:
        fail(f"no window titled {title}")
    subprocess.run(["xdotool", "windowfocus", "--sync", ids[0]], check=True)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "tonbrix":
            # Read afresh: nothing here runs the event loop that keeps a cache up to date.
            Atspi.Accessible.clear_cache(app)
            return app
    return None


def eventually(find, what, seconds=10):
    """The first true result of find(application), asked until it gives one."""
    end = time.monotonic() + seconds
    while True:
        app = application()
        found = find(app) if app is not None else None
        if found:
            return found
        if time.monotonic() > end:
            fail(what)
        time.sleep(0.1)


def role(node):
    return node.getRoleName()


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def top_level(app, name):
    for window in app:
        if window is not None and window.name == name and showing(window):
            return window
    return None


def descendants(node, predicate):
    return pyatspi.findAllDescendants(node, predicate)


def one(node, predicate, what):
    found = descendants(node, predicate)
    if len(found) != 1:
        fail(f"{len(found)} accessibles are {what}, not one: "
             f"{[(role(n), n.name) for n in found]}")
    return found[0]


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def press(node):
    """A screen reader's press on a button, as its user would ask for it."""
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) in ("Press", "press", "click"):
            actions.doAction(i)
            return
    fail(f"{role(node)} {node.name!r} has no press action")


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return []


# Every window is a frame or a dialog: a screen reader announces it as a window.
def check_window_roles(app):
    for window in app:
        if window is not None and showing(window) and role(window) not in ("frame", "dialog"):
            fail(f"the window {window.name!r} has the role {role(window)}, not frame or dialog")


editor_title = eventually(lambda app: next((w.name for w in app if w is not None and
                                            w.name.startswith("TONBRIX V1")), None),
                          "the editor is not in the accessible tree")
app = application()
if role(top_level(app, editor_title)) != "frame":
    fail(f"the editor's role is {role(top_level(app, editor_title))}, not frame")

# The Archive Wizard on the sample archive; the list takes the keyboard from PLAY, two Tabs on.
focus_window("^TONBRIX V1")
keys("alt+f", "m")
wizard = eventually(lambda app: top_level(app, "TONBRIX Archive Wizard"), "no Archive Wizard")
if role(wizard) != "frame":
    fail(f"the wizard's role is {role(wizard)}, not frame")
sounds = one(wizard, lambda n: role(n) == "list", "lists in the wizard")
if sounds.name != "Sounds in the archive":
    fail(f"the wizard's list is named {sounds.name!r}")
if len(descendants(wizard, lambda n: role(n) == "panel" and n.name == "Archive Sound Data")) != 1:
    fail("the loop frame still reads as a second Archive Sound Data panel")
one(wizard, lambda n: role(n) == "panel" and n.name == "Loop Options", "the loop frame")
focus_window("^TONBRIX Archive Wizard$")
keys("Tab", "Tab", "space")  # selects the first sound, siren: 20 notes from 600 Hz, 15 ms each
eventually(lambda app: focused(one(top_level(app, "TONBRIX Archive Wizard"),
                                   lambda n: role(n) == "list", "lists")) or None,
           "Tab does not reach the list")
def named(window_title, wanted_role, name):
    """In the window shown with that title, the accessible of that role and name, if any."""
    def find(app):
        window = top_level(app, window_title)
        if window is None:
            return None
        return next(iter(descendants(window, lambda n: role(n) == wanted_role and
                                     n.name == name)), None)
    return find


value = eventually(named("TONBRIX Archive Wizard", "label", "Starting Frequency 600"),
                   "the selected sound's frequency is not read as \"Starting Frequency 600\"")
if labelled_by(value) != ["Starting Frequency"]:
    fail(f"the frequency's value is labelled by {labelled_by(value)}, not its caption")
for name in ("Number of Notes 20", "Delay 15", "Current Sound siren"):
    one(top_level(application(), "TONBRIX Archive Wizard"),
        lambda n, name=name: role(n) == "label" and n.name == name, f"read as {name!r}")

# The Sound Picture says what it shows: the editor's fields are empty yet.
focus_window("^TONBRIX V1")
keys("alt+e", "p")
picture_window = eventually(lambda app: top_level(app, "Sound Picture"), "no Sound Picture")
if role(picture_window) != "frame":
    fail(f"the Sound Picture's role is {role(picture_window)}, not frame")
picture = one(picture_window, lambda n: n.name == "Sound Picture" and role(n) == "image",
              "the picture")
if picture.description != "Starting Frequency is empty":
    fail(f"the picture of empty fields is described {picture.description!r}")
# EDIT copies siren into the editor, and the picture follows.
focus_window("^TONBRIX Archive Wizard$")
keys("shift+Tab", "space")
def picture_description(app):
    window = top_level(app, "Sound Picture")
    return window and next((n.description for n in descendants(
        window, lambda n: role(n) == "image")), None)


eventually(lambda app: picture_description(app) == "20 notes, 0.3 seconds long" or None,
           "the picture of siren is not described as 20 notes, 0.3 seconds long")
focus_window("^Sound Picture$")
keys("ctrl+w")
eventually(lambda app: not top_level(app, "Sound Picture"), "Ctrl+W leaves the Sound Picture open")

# Export Options names its boxes by what they choose; it and Loop Options are dialogs.
focus_window("^TONBRIX V1")
keys("ctrl+e")
focus_window("^Export Sound$")
keys("ctrl+a")
subprocess.run(["xdotool", "type", "--delay", "30", "beep.flac"], check=True)
keys("Return")
options = eventually(lambda app: top_level(app, "Export Options"), "no Export Options")
check_window_roles(application())
for name in ("Format", "Bit depth"):
    box = one(options, lambda n, name=name: role(n) == "combo box" and n.name == name,
              f"the combo box {name}")
boxes = [n.name for n in descendants(options, lambda n: role(n) == "combo box")]
if boxes != ["Format", "Bit depth"]:
    fail(f"Export Options' combo boxes are named {boxes}")
press(one(options, lambda n: role(n) == "push button" and n.name == "Cancel", "Cancel"))
eventually(lambda app: not top_level(app, "Export Options"), "Cancel leaves Export Options open")
press(one(top_level(application(), editor_title),
          lambda n: role(n) == "push button" and n.name == "Loop Options", "the Loop Options button"))
loop_options = eventually(lambda app: top_level(app, "Loop Options"), "no Loop Options")
if role(loop_options) != "dialog":
    fail(f"Loop Options' role is {role(loop_options)}, not dialog")
press(one(loop_options, lambda n: role(n) == "push button" and n.name == "CANCEL", "CANCEL"))
eventually(lambda app: not top_level(app, "Loop Options"), "CANCEL leaves Loop Options open")

# Help: its topics are links that Tab reaches and Return or Space opens; a page is read.
focus_window("^TONBRIX V1")
keys("alt+h", "h")
focus_window("^tonbrix$")
keys("Return")
helpw = eventually(lambda app: top_level(app, "TONBRIX HELP"), "no help window")
check_window_roles(application())
links = descendants(helpw, lambda n: role(n) == "link")
topics = ["TONBRIX HELP", "TONBRIX", "ARCHIVE WIZARD", "Starting frequency", "Number of notes",
          "Variance Factor", "Delay", "Pause", "Ascend", "Descend", "Number of iterations",
          "Wave", "Stagger", "Normal"]
if [link.name for link in links] != topics:
    fail(f"the help's links are {[link.name for link in links]}")
if not all(link.getState().contains(pyatspi.STATE_FOCUSABLE) for link in links):
    fail("a help topic cannot take the keyboard")
focus_window("^TONBRIX HELP$")
keys(*["Tab"] * 6)  # from the title down to Delay


def focused_link(app):
    window = top_level(app, "TONBRIX HELP")
    return next((n.name for n in descendants(window, lambda n: role(n) == "link" and focused(n))),
                None)


def page(app):
    window = top_level(app, "TONBRIX HELP")
    return next((n for n in descendants(window, lambda n: role(n) == "image" and showing(n))
                 if n.name != "TONBRIX HELP"), None)


eventually(lambda app: focused_link(app) == "Delay" or None,
           "six Tabs from the title do not reach Delay")
keys("Return")
shown = eventually(page, "Return on Delay shows no page that can be read")
if shown.name != "DELAY" or "milliseconds" not in shown.description:
    fail(f"the Delay page reads {shown.name!r}: {shown.description!r}")
keys("Tab", "space")  # Pause
eventually(lambda app: (p := page(app)) and p.name == "PAUSE" or None,
           "Space on Pause does not show its page")
keys("ctrl+w")
eventually(lambda app: not top_level(app, "TONBRIX HELP"), "Ctrl+W leaves the help open")
