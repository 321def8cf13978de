"""Driving the real program through the accessibility bus (pyatspi).

The helpers the end-to-end scripts share: waiting for something to show with
a deadline, walking the accessible tree without its cache, pressing controls
(also those whose command opens a modal box), reading and setting texts,
finding the program's application and window, and ending the program.

This module imports pyatspi at once: a script imports it only in its inner
run, once it is inside the virtual display and the session bus.
"""

import subprocess
import time

import gi
gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

POLL_S = 0.05
# Accessibility calls: the usual bound, and the short one for a press whose
# command opens a modal box (the program answers it only when the box closes).
CALL_TIMEOUT_MS = 8000
MODAL_PRESS_TIMEOUT_MS = 300


class WaitTimeout(AssertionError):
    pass


def use_call_timeout():
    """Bounds every accessibility call by the usual timeout."""
    pyatspi.setTimeout(CALL_TIMEOUT_MS, CALL_TIMEOUT_MS)


def wait_for(what, probe, timeout):
    """Polls probe() until it returns something true; returns that."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except GLib.Error as error:  # the bus or the program is busy
            last_error = error
        if time.monotonic() >= deadline:
            extra = " (last error: %s)" % last_error if last_error else ""
            raise WaitTimeout("gave up after %.0f s waiting for %s%s" % (timeout, what, extra))
        time.sleep(POLL_S)


# ---- the accessible tree ---------------------------------------------------

def fresh(acc):
    # Captions and texts change under us: never answer from the cache.
    acc.clear_cache()
    return acc


def children(acc):
    return [c for c in fresh(acc) if c is not None]


def descendants(acc):
    for child in children(acc):
        yield child
        yield from descendants(child)


# Roles are compared by value, never by their display names: at-spi2-core
# renamed some of those ("push button" is "button" on Debian 13).
def role(acc):
    return acc.getRole()


def role_name(acc):
    return acc.getRoleName()


# A one-line text field: Qt 6.4 gives a line edit the text role, Qt 6.8 may
# give it the entry role.
TEXT_FIELD = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)


def name(acc):
    return fresh(acc).name or ""


def has_state(acc, state):
    return acc.getState().contains(state)


def showing(acc):
    return has_state(acc, pyatspi.STATE_SHOWING) and has_state(acc, pyatspi.STATE_VISIBLE)


# ---- actions ---------------------------------------------------------------

def action_index(acc, action_name):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        raise AssertionError("%s %r has no actions" % (role_name(acc), name(acc))) from None
    names = [action.getName(i) for i in range(action.nActions)]
    if action_name not in names:
        raise AssertionError("%s %r has no %s action, only %s"
                             % (role_name(acc), name(acc), action_name, names))
    return action, names.index(action_name)


def do_action(acc, action_name):
    """Runs an action whose command runs to its end without a box."""
    action, index = action_index(acc, action_name)
    action.doAction(index)


def do_action_opening_modal(acc, action_name):
    """Runs an action whose command opens a modal box. The program answers
    the call only once that box is closed, so the call gets a short bound
    (enforced from the program's first moment on) and its missing answer is
    expected."""
    action, index = action_index(acc, action_name)
    pyatspi.setTimeout(MODAL_PRESS_TIMEOUT_MS, 0)
    try:
        action.doAction(index)
    except GLib.Error:
        pass
    finally:
        use_call_timeout()


def press(acc):
    """Presses a control whose command runs to its end without a box."""
    do_action(acc, "Press")


def press_opening_modal(acc):
    """Presses a control whose command opens a modal box."""
    do_action_opening_modal(acc, "Press")


# ---- texts -----------------------------------------------------------------

def text_of(acc):
    try:
        text = acc.queryText()
    except NotImplementedError:
        raise AssertionError("%s %r has no text" % (role_name(acc), name(acc))) from None
    return text.getText(0, -1)


def set_text(acc, value):
    acc.queryEditableText().setTextContents(value)


# ---- the program -----------------------------------------------------------

def find_application(app_name, process):
    """The application of the running process on the bus, or None while it
    is not there yet."""
    if process.poll() is not None:
        raise AssertionError("the program ended at start with code %d" % process.returncode)
    for app in children(pyatspi.Registry.getDesktop(0)):
        try:
            if app.name == app_name and app.get_process_id() == process.pid:
                return app
        except GLib.Error:
            continue
    return None


def find_window(app, title):
    """The showing main window of that title, or None."""
    return next((w for w in children(app)
                 if role(w) == pyatspi.ROLE_FRAME and name(w) == title and showing(w)), None)


def find_menu_bar(window):
    return next((c for c in children(window) if role(c) == pyatspi.ROLE_MENU_BAR), None)


def end_program(process):
    """Asks the program to end, then kills it if it does not."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(timeout=5)
