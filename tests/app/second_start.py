#!/usr/bin/python3
"""The program on a desktop's taskbar, and started a second time.

    second_start.py PROGRAM

A first copy's window carries the class that the desktop entry names (StartupWMClass),
so that a taskbar puts it under the program's entry, and the icon in every size that is
installed. The user goes to another program and starts Larkspan again: the second copy
says "Larkspan is already Running!", and once the user has pressed OK it ends. The first
copy is left as it is: still running, its window where it was, behind the other
program's. (There is no window manager here: what is seen is the X server's stacking.)
"""
import os
import re
import sys

import desktop_session

DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                             "packaging", "example.quorvane.Larkspan.desktop")


def check_window(session, title):
    window = session.wait_for("the X window %r" % title, lambda: session.x_window(title))
    with open(DESKTOP_ENTRY) as entry:
        wanted = re.search(r"^StartupWMClass=(.*)$", entry.read(), re.M)
    window_class = session.x_property(window, "WM_CLASS")
    if not wanted or '"larkspan", "%s"' % wanted.group(1) not in window_class:
        session.problem("the window's class %r is not the desktop entry's StartupWMClass %r"
                        % (window_class.strip(), wanted and wanted.group(1)))
    sizes = re.findall(r"Icon \((\d+) x \d+\)", session.x_property(window, "_NET_WM_ICON"))
    if sizes != ["16", "24", "32", "48", "256"]:
        session.problem("the window's icon comes in the sizes %r" % sizes)


def walk(session):
    first = session.start_copy()
    try:
        app = session.application(first.pid)
        session.shown_node(app, "frame", "Larkspan by Quorvane Co")
        check_window(session, "Larkspan by Quorvane Co")

        # The user is in another program, whose window hides Larkspan's, and starts
        # Larkspan again.
        window = session.x_window("Larkspan by Quorvane Co")
        other = session.x_cover_with_another_window()

        def in_front():
            stacking = session.x_stacking()
            return stacking.index(window) < stacking.index(other)
        if in_front():
            session.problem("the other program's window does not hide the first copy's")
        second = session.start_copy()
        again = session.application(second.pid)
        session.shown_node(again, "label", "Larkspan is already Running!")
        session.press(again, "OK")
        if second.wait(timeout=20) != 0:
            session.problem("the second copy ended with %d" % second.returncode)
        # The second copy has ended: whatever it did to the first is done.
        if in_front():
            session.problem("the second start brought the first copy's window to the front")
        if first.poll() is not None:
            session.problem("the first copy ended")
    finally:
        session.end()
    print("ok: the window belongs to its entry, and a second start leaves the first as it is")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        desktop_session.fail("usage: second_start.py PROGRAM")
    sys.exit(desktop_session.run(__file__, sys.argv[-1], walk))
