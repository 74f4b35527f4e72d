#!/usr/bin/python3
"""What a screen-reader user hears on the payment stage, over the real accessibility bus.

    atspi_payment_stage.py PROGRAM

Goes through the splash, the main menu, customer entry and the terms stage as a keyboard
user would, and walks the payment stage's accessible tree with pyatspi, as Orca does:
the names and roles of what is shown, the calendar's days and headings, the day that gets
the focus when the user moves on the calendar, and the payment date that the user picks.
"""
import datetime
import sys

import desktop_session


def spoken(day):
    """A day as the calendar says it: "Wednesday, December 16, 2026"."""
    return day.strftime("%A, %B ") + str(day.day) + day.strftime(", %Y")


def open_payment_stage(session, app):
    """Splash, main menu, customer entry and the terms stage, as a keyboard user goes."""
    session.shown_node(app, "frame", "Larkspan by Quorvane Co")
    session.press(app, "Continue")
    session.shown_node(app, "frame", "Larkspan  - Main Menu")
    session.press(app, "Goto")
    session.shown_node(app, "frame", "Customer Entry    ")
    session.press(app, "Continue")
    amount = session.shown_node(app, "text", "Proposed Amount")
    amount.queryComponent().grabFocus()
    session.wait_for("the focus in the amount box",
                     lambda: session.state(amount, session.pyatspi.STATE_FOCUSED))
    session.type_text(amount, "1000")
    session.key(0xFF09)  # Tab
    session.wait_for("the amount as currency",
                     lambda: amount.queryText().getText(0, -1) == "$1,000.00")
    session.press(app, "Continue")
    form = session.shown_node(app, "frame", "Proposal Creation Form")
    session.shown_node(form, "panel", "Plan")
    return form


def check_names(session, nodes, today):
    heard = {(role, name) for role, name, _ in nodes}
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
            session.problem("not heard: %s %r" % (role, name))

    # Only the frames carry their titles; only containers go unnamed.
    titles = {"Payment Schedule", "Plan", "Dates - Amounts"}
    for role, name, _ in nodes:
        if name in titles and role != "panel":
            session.problem("%s named after a frame: %r" % (role, name))
        if not name.strip() and role not in ("filler", "menu bar"):
            session.problem("unnamed %s" % role)

    days = [name for role, name, _ in nodes if role == "table cell"]
    if len(days) != 42 or len(set(days)) != 42:
        session.problem("the calendar's 42 days are not told apart: %r" % days)
    selected = [name for role, name, node in nodes if role == "table cell"
                and session.state(node, session.pyatspi.STATE_SELECTED)]
    if selected != [spoken(today)]:
        session.problem("selected days: %r" % selected)

    # The number of payments is a combo box whose name is its value, as on Linux; it is
    # announced by the label tied to it (Qt adds the frame around it as a label too).
    combo = [node for role, name, node in nodes if role == "combo box"][0]
    labels = [relation.getTarget(i).name for relation in combo.getRelationSet()
              if relation.getRelationType() == session.pyatspi.RELATION_LABELLED_BY
              for i in range(relation.getNTargets())]
    if labels[:1] != ["Number of Payments"]:
        session.problem("the number of payments is labelled by %r" % labels)


def walk(session):
    session.start_copy()
    try:
        app = session.application()
        form = open_payment_stage(session, app)
        nodes = [(node.getRoleName(), node.name, node) for node in session.walk(form)
                 if session.showing(node)]
        today = datetime.date.today()
        check_names(session, nodes, today)

        # Into the calendar and one day on: the day heard is tomorrow, then picked.
        grid = [node for role, name, node in nodes if role == "table" and node.childCount > 42][0]
        grid.queryComponent().grabFocus()
        session.wait_for("the focus in the calendar",
                         lambda: session.state(grid, session.pyatspi.STATE_FOCUSED))
        tomorrow = today + datetime.timedelta(days=1)
        heard = session.focused_names(lambda: session.key(0xFF53),  # Right
                                      spoken(tomorrow))
        if spoken(tomorrow) not in heard:
            session.problem("moving on the calendar was heard as %r, not %r"
                            % (heard, spoken(tomorrow)))
        session.key(0xFF0D)  # Return picks the day
        session.shown_node(form, "label", "Payment 1 date, %d/%d/%d"
                           % (tomorrow.month, tomorrow.day, tomorrow.year))
    finally:
        session.end()
    print("ok: the payment stage is heard by its names")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        desktop_session.fail("usage: atspi_payment_stage.py PROGRAM")
    sys.exit(desktop_session.run(__file__, sys.argv[-1], walk))
