"""A desktop of the tests' own for the program: a private X server (Xvfb), a private D-Bus
session with the accessibility bus (AT-SPI), and a portable copy of the program with a
business profile in a scratch folder. The program is then met as a user, or a screen
reader, meets it: through its windows on the accessibility bus, keys and the X server.

A test script calls run(__file__, program, walk): the script runs again inside the
session, where walk(session) does the test. Needs the Debian packages xvfb, x11-utils,
dbus, at-spi2-core and python3-pyatspi.
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

INSIDE = "--inside-session"
PROFILE = (b'"Ace Builders","1 Main St","","Springfield","IL","62701",'
           b'"555-0100","555-0101"\r\n')


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def start_x_server(log):
    """A private X server on a display number of its own choosing, once it takes clients."""
    for tool in ("Xvfb", "xdpyinfo"):
        if not shutil.which(tool):
            fail("%s is not installed (Debian packages xvfb and x11-utils)" % tool)
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=[write_end], stderr=log)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        display = ":" + numbers.readline().strip()
    end = time.time() + 20
    while subprocess.run(["xdpyinfo", "-display", display], stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL).returncode != 0:
        if server.poll() is not None or time.time() > end:
            server.kill()
            fail("Xvfb did not start")
        time.sleep(0.1)
    return server, display


def run(script, program, walk):
    """Outside: sets up the desktop and runs `script` in it. Inside: runs walk(session)."""
    if len(sys.argv) == 3 and sys.argv[1] == INSIDE:
        walk(Session(sys.argv[2]))
        return 0
    if not shutil.which("dbus-run-session"):
        fail("dbus-run-session is not installed (Debian package dbus)")
    scratch = tempfile.mkdtemp(prefix="larkspan-desktop-")
    server = None
    try:
        folder = os.path.join(scratch, "Larkspan")
        os.mkdir(folder)
        shutil.copy(program, os.path.join(folder, "larkspan"))
        with open(os.path.join(folder, "ProposalOptions.txt"), "w"):
            pass
        with open(os.path.join(folder, "BusinessInfo.txt"), "wb") as profile:
            profile.write(PROFILE)
        runtime = os.path.join(scratch, "runtime")
        os.mkdir(runtime, 0o700)
        x_log = open(os.path.join(scratch, "Xvfb.log"), "w")
        server, display = start_x_server(x_log)
        environment = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
            environment.pop(name, None)
        # The display is set before the session starts, so that the accessibility registry,
        # which the bus starts, can send keys.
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
        inside = subprocess.run(
            ["dbus-run-session", "--", sys.executable, os.path.abspath(script), INSIDE,
             os.path.join(folder, "larkspan")],
            env=environment, timeout=240)
        if inside.returncode != 0:
            os.system("cat " + os.path.join(scratch, "Xvfb.log"))
        return inside.returncode
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(scratch, ignore_errors=True)


class Session:
    """Inside the desktop: the program's copies and what the accessibility bus shows."""

    def __init__(self, program):
        self.program = program
        self.copies = []
        self.problems = []
        try:
            import pyatspi
            from gi.repository import GLib
        except ImportError as error:
            fail("pyatspi is not installed (Debian package python3-pyatspi): %s" % error)
        self.pyatspi = pyatspi
        self.GLib = GLib
        # A screen reader listens from before the program starts, and so do the tests: the
        # program asks at its start who listens, and reports each change of the focus from
        # then on. What it reports is kept only while focused_names asks for it.
        self.heard = None
        pyatspi.Registry.registerEventListener(self.on_focus, "object:state-changed:focused")

    def start_copy(self):
        copy = subprocess.Popen([self.program], stdout=subprocess.DEVNULL)
        self.copies.append(copy)
        return copy

    def end(self):
        for copy in self.copies:
            if copy.poll() is None:
                copy.terminate()
                copy.wait(timeout=30)
        if self.problems:
            fail("\n".join(self.problems))

    def problem(self, text):
        self.problems.append(text)

    # ---- the accessibility bus ----

    def walk(self, node):
        yield node
        for child in node:
            if child is not None:
                yield from self.walk(child)

    def state(self, node, state):
        try:
            node.clear_cache()  # states asked of the program, never remembered ones
            return node.getState().contains(state)
        except Exception:  # a node that went away meanwhile
            return False

    def showing(self, node):
        return self.state(node, self.pyatspi.STATE_SHOWING)

    def wait_for(self, what, find, timeout=20):
        """What find() finds, asked again and again, soon at first and then every tenth of a
        second; after `timeout` seconds the test fails, saying what it waited for."""
        end = time.time() + timeout
        pause = 0.01
        while time.time() < end:
            found = find()
            if found is not None and found is not False:
                return found
            time.sleep(pause)
            pause = min(pause * 2, 0.1)
        fail("waited in vain for " + what)

    def applications(self):
        return [app for app in self.pyatspi.Registry.getDesktop(0)
                if app is not None and app.name == "Larkspan"]

    def application(self, pid=None):
        """The copy on the bus; with `pid`, the one with that process id."""
        def find():
            for app in self.applications():
                try:
                    if pid is None or app.get_process_id() == pid:
                        return app
                except Exception:
                    pass
            return None
        return self.wait_for("Larkspan on the accessibility bus", find, timeout=30)

    def shown_node(self, top, role, name):
        def find():
            for node in self.walk(top):
                try:
                    if node.getRoleName() == role and node.name == name and self.showing(node):
                        return node
                except Exception:
                    pass
            return None
        return self.wait_for("%s %r" % (role, name), find)

    def press(self, top, name):
        button = self.shown_node(top, "push button", name)
        try:
            button.queryAction().doAction(0)
        except Exception:
            pass  # the button's window may be gone before the answer comes back

    def key(self, symbol):
        """A key pressed and let go. The program takes keys in the order they come: the
        caller waits for what the key does before it counts on it."""
        self.pyatspi.Registry.generateKeyboardEvent(symbol, None, self.pyatspi.KEY_SYM)

    def text(self, box):
        try:
            return box.queryText().getText(0, -1)
        except Exception:  # a box that went away meanwhile
            return None

    def type_text(self, box, text):
        """Types into the text box that has the focus, a key at a time: after each key, waits
        until the box shows what has been typed so far after what it held."""
        held = self.text(box) or ""
        for count in range(1, len(text) + 1):
            self.key(ord(text[count - 1]))
            typed = held + text[:count]
            self.wait_for("%r in the box %r" % (typed, box.name),
                          lambda: self.text(box) == typed)

    def on_focus(self, event):
        if self.heard is not None and event.detail1 == 1:
            try:
                self.heard.append(event.source.name)
            except Exception:  # a node that went away meanwhile
                pass

    def focused_names(self, action, awaited, timeout=20):
        """The names of what gets the focus after the action, as the program reports them:
        those up to the name `awaited`, or, when it does not come, all that came in `timeout`
        seconds."""
        context = self.GLib.MainContext.default()
        while context.pending():  # what was reported before the action is not the action's
            context.iteration(False)
        self.heard = []
        try:
            action()
            end = time.time() + timeout
            while awaited not in self.heard and time.time() < end:
                if not context.iteration(False):
                    time.sleep(0.01)
            return self.heard
        finally:
            self.heard = None

    # ---- the X server ----

    def x_window(self, title):
        """The id of the X window with this title."""
        tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True,
                              text=True).stdout
        for line in tree.splitlines():
            if '"%s": (' % title in line:
                return line.split()[0]
        return None

    def x_property(self, window, name):
        return subprocess.run(["xprop", "-len", "10000000", "-id", window, name],
                              capture_output=True, text=True).stdout

    def x_cover_with_another_window(self):
        """A window of another program over the whole screen, in front of every other
        (there is no window manager here): its id, as xwininfo writes it."""
        xlib = ctypes.CDLL("libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
        xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                             ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                             ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        xlib.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        display = xlib.XOpenDisplay(None)
        if not display:
            fail("cannot open the X display")
        window = xlib.XCreateSimpleWindow(display, xlib.XDefaultRootWindow(display), 0, 0, 1024,
                                          768, 0, 0, 0xFFFFFF)
        xlib.XMapRaised(display, window)
        xlib.XSync(display, 0)
        self._xlib_keep = (xlib, display)  # the window lasts while the connection does
        return hex(window)

    def x_stacking(self):
        """The ids of the top-level windows, the one in front first."""
        tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True,
                              text=True).stdout
        return [line.split()[0] for line in tree.splitlines()
                if line.strip().startswith("0x")]
