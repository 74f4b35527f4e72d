#!/usr/bin/python3
"""What a screen-reader user hears on the payment stage, over the real accessibility bus.

    atspi_payment_stage.py PROGRAM

Starts a private X server (Xvfb) and a private D-Bus session with the AT-SPI registry,
starts a portable copy of PROGRAM with a business profile, goes through the splash, the
main menu, customer entry and the terms stage as a keyboard user would, and walks the
payment stage's accessible tree with pyatspi, as Orca does: the names and roles of what
is shown, the calendar's days and headings, the day that gets the focus when the user
moves on the calendar, and the payment date that the user picks.
Needs the Debian packages xvfb, dbus, at-spi2-core and python3-pyatspi.
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import time

INNER = "--inside-session"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def start_x_server():
    """A private X server on a display number of its own choosing."""
    if not shutil.which("Xvfb"):
        fail("Xvfb is not installed (Debian package xvfb)")
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        display = numbers.readline().strip()
    if not display:
        server.kill()
        fail("Xvfb did not start")
    # Ready once a client gets through.
    end = time.time() + 20
    while subprocess.run(["xdpyinfo", "-display", ":" + display], stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL).returncode != 0:
        if time.time() > end:
            server.kill()
            fail("Xvfb on :%s takes no client" % display)
        time.sleep(0.1)
    return server, ":" + display


def outside(program):
    """Sets up the display, the scratch folders and the session bus, and runs the walk."""
    if not shutil.which("dbus-run-session"):
        fail("dbus-run-session is not installed (Debian package dbus-daemon, from dbus)")
    scratch = tempfile.mkdtemp(prefix="larkspan-atspi-")
    server = None
    try:
        folder = os.path.join(scratch, "Larkspan")
        os.mkdir(folder)
        shutil.copy(program, os.path.join(folder, "larkspan"))
        with open(os.path.join(folder, "ProposalOptions.txt"), "w"):
            pass
        with open(os.path.join(folder, "BusinessInfo.txt"), "wb") as profile:
            profile.write(b'"Ace Builders","1 Main St","","Springfield","IL","62701",'
                          b'"555-0100","555-0101"\r\n')
        runtime = os.path.join(scratch, "runtime")
        os.mkdir(runtime, 0o700)
        server, display = start_x_server()
        environment = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
            environment.pop(name, None)
        # The display is set before the session starts, so that the registry, started by
        # the bus, can send the keys of the walk.
        environment.update({
            "DISPLAY": display,
            "HOME": scratch,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(scratch, "config"),
            "XDG_CACHE_HOME": os.path.join(scratch, "cache"),
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "LANG": "en_US.UTF-8",
            "LC_ALL": "en_US.UTF-8",
        })
        walk = subprocess.run(
            ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), INNER,
             os.path.join(folder, "larkspan")],
            env=environment, timeout=240)
        return walk.returncode
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(scratch, ignore_errors=True)


# ---- inside the session ----------------------------------------------------------------

def inside(program):
    try:
        import pyatspi
        from gi.repository import GLib
    except ImportError as error:
        fail("pyatspi is not installed (Debian package python3-pyatspi): %s" % error)

    def walk(node):
        yield node
        for child in node:
            if child is not None:
                yield from walk(child)

    def showing(node):
        try:
            return node.getState().contains(pyatspi.STATE_SHOWING)
        except Exception:  # a node that went away meanwhile
            return False

    def wait_for(what, find, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            found = find()
            if found is not None:
                return found
            time.sleep(0.1)
        fail("waited in vain for " + what)

    def shown_node(app, role, name):
        def find():
            for node in walk(app):
                try:
                    if node.getRoleName() == role and node.name == name and showing(node):
                        return node
                except Exception:
                    pass
            return None
        return wait_for("%s %r" % (role, name), find)

    def press(app, name):
        button = shown_node(app, "push button", name)
        try:
            button.queryAction().doAction(0)
        except Exception:
            pass  # the button's form may be unloaded before the answer comes back

    def key(symbol):
        pyatspi.Registry.generateKeyboardEvent(symbol, None, pyatspi.KEY_SYM)
        time.sleep(0.05)

    def type_text(text):
        for character in text:
            key(ord(character))

    def focused_names(action):
        """The names of what gets the focus after the action, as the bridge reports them."""
        names = []

        def on_focus(event):
            if event.detail1 == 1:
                names.append(event.source.name)

        def pump(seconds):
            context = GLib.MainContext.default()
            end = time.time() + seconds
            while time.time() < end:
                while context.pending():
                    context.iteration(False)
                time.sleep(0.02)

        event = "object:state-changed:focused"
        pyatspi.Registry.registerEventListener(on_focus, event)
        pump(0.5)  # the program hears that someone listens
        action()
        pump(1.5)
        pyatspi.Registry.deregisterEventListener(on_focus, event)
        return names

    process = subprocess.Popen([program], stdout=subprocess.DEVNULL)
    problems = []
    try:
        def find_app():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "Larkspan":
                    return app
            return None
        app = wait_for("Larkspan on the accessibility bus", find_app, timeout=30)

        # Splash, main menu, customer entry, terms stage.
        shown_node(app, "frame", "Larkspan by Quorvane Co")
        press(app, "Continue")
        shown_node(app, "frame", "Larkspan  - Main Menu")
        press(app, "Goto")
        shown_node(app, "frame", "Customer Entry    ")
        press(app, "Continue")
        amount = shown_node(app, "text", "Proposed Amount")
        amount.queryComponent().grabFocus()
        wait_for("the focus in the amount box",
                 lambda: True if amount.getState().contains(pyatspi.STATE_FOCUSED) else None)
        type_text("1000")
        key(0xFF09)  # Tab
        wait_for("the amount as currency",
                 lambda: True if amount.queryText().getText(0, -1) == "$1,000.00" else None)
        press(app, "Continue")
        form = shown_node(app, "frame", "Proposal Creation Form")
        shown_node(app, "panel", "Plan")

        nodes = []
        for node in walk(form):
            if showing(node):
                nodes.append((node.getRoleName(), node.name, node))
        heard = {(role, name) for role, name, _ in nodes}
        today = datetime.date.today()

        def spoken(day):
            return day.strftime("%A, %B ") + str(day.day) + day.strftime(", %Y")

        expected = [
            ("frame", "Proposal Creation Form"),
            ("panel", "Payment Schedule"),
            ("panel", "Plan"),
            ("panel", "Dates - Amounts"),
            ("radio button", "Down Payment and Final Payment"),
            ("radio button", "In Full upon Completion"),
            ("radio button", "Multiple Payments Schedule"),
            ("check box", "Equal Payment Amounts"),
            ("table", "Payment date calendar"),
            ("push button", "Previous month"),
            ("push button", "Next month"),
            ("table column header", "Sunday"),
            ("table column header", "Wednesday"),
            ("table cell", spoken(today)),
            ("label", "Payment 1 date"),
            ("text", "Payment 1 amount"),
            ("label", "Payment 2 date"),
            ("text", "Payment 2 amount"),
            ("push button", "Clear"),
            ("push button", "Continue"),
            ("push button", "Menu"),
            ("image", "Larkspan logo"),
        ]
        for role, name in expected:
            if (role, name) not in heard:
                problems.append("not heard: %s %r" % (role, name))

        # Only the frames carry their titles; only containers go unnamed.
        titles = {"Payment Schedule", "Plan", "Dates - Amounts"}
        for role, name, _ in nodes:
            if name in titles and role != "panel":
                problems.append("%s named after a frame: %r" % (role, name))
            if not name.strip() and role not in ("filler", "menu bar"):
                problems.append("unnamed %s" % role)

        days = [name for role, name, _ in nodes if role == "table cell"]
        if len(days) != 42 or len(set(days)) != 42:
            problems.append("the calendar's 42 days are not told apart: %r" % days)
        selected = [name for role, name, node in nodes
                    if role == "table cell" and node.getState().contains(pyatspi.STATE_SELECTED)]
        if selected != [spoken(today)]:
            problems.append("selected days: %r" % selected)

        # The number of payments is a combo box whose name is its value, as on Linux; it
        # is announced by the label tied to it (Qt adds the frame around it as a label too).
        combo = [node for role, name, node in nodes if role == "combo box"][0]
        labels = [target.name for relation in combo.getRelationSet()
                  if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for target in [relation.getTarget(i) for i in range(relation.getNTargets())]]
        if labels[:1] != ["Number of Payments"]:
            problems.append("the number of payments is labelled by %r" % labels)

        # Into the calendar and one day on: the day heard is tomorrow, then picked.
        grid = [node for role, name, node in nodes if role == "table" and node.childCount > 42][0]
        grid.queryComponent().grabFocus()
        wait_for("the focus in the calendar",
                 lambda: True if grid.getState().contains(pyatspi.STATE_FOCUSED) else None)
        tomorrow = today + datetime.timedelta(days=1)
        heard_days = focused_names(lambda: key(0xFF53))  # Right
        if spoken(tomorrow) not in heard_days:
            problems.append("moving on the calendar was heard as %r, not %r"
                            % (heard_days, spoken(tomorrow)))
        key(0xFF0D)  # Return picks the day
        picked = "Payment 1 date, %d/%d/%d" % (tomorrow.month, tomorrow.day, tomorrow.year)
        shown_node(app, "label", picked)
    finally:
        process.terminate()
        process.wait(timeout=30)

    if problems:
        fail("\n".join(problems))
    print("ok: the payment stage is heard by its names")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == INNER:
        inside(sys.argv[2])
    elif len(sys.argv) == 2:
        sys.exit(outside(sys.argv[1]))
    else:
        fail("usage: atspi_payment_stage.py PROGRAM")
