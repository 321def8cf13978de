#!/usr/bin/python3
"""End-to-end test of the real holelayout program, driven as a user would.

The program runs with a private session D-Bus and its accessibility bridge
switched on, on one of two displays: a virtual X display (--backend x11, no
window manager), or as a Wayland client of a compositor of Debian's nested
in a virtual X display (--backend wayland, tests/support/wayland_display.py).
The same cases run on both: the test clicks its menu items, types into its
input boxes and its save dialog, opens the menu bar with real key events
(F10, Alt, the arrows, Return, Escape), compares the red dots on the screen
with the README's picture, prints to a PDF file, and reads the window back
through the accessibility bus (pyatspi).

Under GNOME's compositor the program runs as in a GNOME login: with
XDG_CURRENT_DESKTOP=GNOME, and the desktop portal with GNOME's backend on
its session bus (tests/support/gnome_session.py); the run says which
backend serves the portal's settings, or why there is no portal.

    holelayout_e2e.py [--backend x11|wayland] [--compositor mutter|weston|kwin_wayland]
                      [--pictures DIR] PROGRAM SOURCE_DIR

Exit code 0: passed; 77: skipped (no Xvfb, no pyatspi, or for Wayland no
compositor or Qt Wayland plugin, or a compositor that cannot start); else
failed.

The outer run (this file without --inner) prepares a scratch home, starts a
virtual display of its own (tests/support/virtual_display.py) and
`dbus-run-session -- <this file> --inner ...` on it in a process group of its
own, and ends that whole group and then the display on every way out. The
inner run starts the program once per test case and kills it after each case.
"""

import argparse
import os
import platform
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# The accessibility helpers live in tests/support; the source tree gets no
# byte-code folder from them.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))

from test_session import skip  # noqa: E402
import test_session  # noqa: E402
import x_keys  # noqa: E402

# The inner run hands this on to the program as WAYLAND_DISPLAY.
PROGRAM_WAYLAND_DISPLAY = "HOLELAYOUT_E2E_WAYLAND_DISPLAY"

# Where this interpreter itself runs under qemu's user-mode emulator (the
# arm64 package's tests in an arm64 testbed on an amd64 machine), so do the
# display server, the buses and the program: every step takes several
# times as long. (In the cross root only the program is emulated.)
SLOWER = 4 if os.environ.get("HOLELAYOUT_EMULATED") and platform.machine() == "aarch64" else 1
# The whole run, display and bus start-up included, must end well inside the
# two minutes that CTest gives it; a normal run takes a few seconds a case.
OUTER_LIMIT_S = 100 * SLOWER
INNER_LIMIT_S = 90 * SLOWER
# Waiting for one thing to happen in the window.
WAIT_S = 15 * SLOWER

WINDOW_TITLE = "Collander and Sprinkler Head Designs"
# The window's outer size, 8850 by 7425 in 1/1440 inch: what the user sees.
WINDOW_SIZE = (590, 495)
# The cases that see the screen before the program starts.
NEEDS_DESKTOP = ("test_the_window_keeps_its_size_and_shows_where_the_keyboard_is",)
APP_NAME = "holelayout"
MENU_BAR_CAPTIONS = [
    "Run1", "Run2", "Run3", "Run4", "Run5", "#start=5", "#Add=5", "#tiers=10",
    "Ctr=yes", "Info", "Make NC", "Radius", "Print",
]
PRINT_MENU_CAPTIONS = ["Print", "Hole size=0.02", "Printer Setup"]
# The value displays with their texts at start, each found as the label
# directly above the caption label that names it.
START_VALUES = {
    "Typ. Spacing": "",        # Label1
    "Radius Inches": "Radius=1.5",  # Label2
    "Tiers or Rings": "10",    # Label8
    "Start#": "5",             # Label12
    "#Holes": "",              # Label4
    "Number Added/Tier": "5",  # Label9
}
SETUP_TITLE = "Printer Setup"
PDF_ENTRY = "PDF file"
RUN1_HOLES = 276
# The typical spacing that Run1 shows for the start-up design.
RUN1_DEFAULT_SPACING = "0.282754275427543"
# The fixed lines around the drilling lines of every NC program.
NC_HEADER = (b"(Use text processor to replace codes not of your machine)\r\n"
             b"G20 G40 G80\r\nG90\r\nG92 X0 Y0 Z0\r\nF20 S2000\r\nM03\r\nG00 Z0.1\r\n")
NC_TRAILER = b"G00 Z1\r\nG00 X0 Y0 Z0\r\nM30\r\n"


def ring_layout_holes(tiers, stnum, addnum, ctr):
    """Holes of Run1/Run2 for whole parameters: the rings hold stnum,
    stnum + addnum, ... holes, plus the centre hole when ctr is 1."""
    return sum(stnum + (ring - 1) * addnum for ring in range(1, tiers + 1)) + ctr


# ---------------------------------------------------------------------------
# Outer run: checks, scratch home, display and bus.
# ---------------------------------------------------------------------------

def outer_main(args):
    if shutil.which("Xvfb") is None:
        skip("Xvfb is not installed (Debian package xvfb)")
    missing = test_session.pyatspi_missing()
    if missing is not None:
        skip("pyatspi is not importable by %s (Debian package python3-pyatspi): %s"
             % (sys.executable, missing))
    for tool in ("dbus-run-session", "xauth"):
        if shutil.which(tool) is None:
            print("FAIL: %s is not installed, so no bus or display can be started" % tool)
            return 1
    if not os.access(args.program, os.X_OK):
        print("FAIL: the program %s is not there or not executable" % args.program)
        return 1

    from virtual_display import DisplayError, VirtualDisplay

    if args.backend == "wayland":
        import wayland_display
        if not wayland_display.available_compositors():
            skip("no Wayland compositor is installed (Debian package mutter or weston)")
        if args.compositor and shutil.which(args.compositor) is None:
            skip("%s is not installed" % args.compositor)
        test_session.skip_without_qt_wayland()

    scratch = tempfile.mkdtemp(prefix="holelayout-e2e-")
    # Nothing of the caller's desktop may leak in: a display, a bus, a
    # platform plugin chosen for offscreen tests, a decimal comma.
    env = test_session.private_session_env(scratch)
    env.update({
        "QT_QPA_PLATFORM": "xcb",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_ACCESSIBILITY": "1",
        # No print server: Printer Setup offers the PDF file alone, whatever
        # printers the machine has.
        "CUPS_SERVER": os.path.join(scratch, "no-print-server"),
    })
    print("scratch folder: " + scratch, flush=True)

    if args.backend == "wayland":
        display = wayland_display.WaylandDisplay(scratch, args.compositor, base_env=env)
    else:
        display = VirtualDisplay(scratch)
    group = None
    test_session.leave_on_signals()
    code = 1
    try:
        try:
            display.start()
        except DisplayError as error:
            if args.backend != "wayland":
                raise
            display.stop()
            shutil.rmtree(scratch, ignore_errors=True)
            skip("the Wayland compositor %s could not start here: %s"
                 % (display.compositor, error))
        client = display.env()
        # The program alone is the Wayland client: libatspi, in the test
        # run, would take a Wayland display for its own and leave the X
        # server it types keys into.
        if "WAYLAND_DISPLAY" in client:
            client[PROGRAM_WAYLAND_DISPLAY] = client.pop("WAYLAND_DISPLAY")
        env.update(client)
        if getattr(display, "compositor", None) == "kwin_wayland":
            # As in a Plasma session: Qt takes KDE's platform theme, and with
            # it KDE's style, where Debian has them for Qt 6 (Debian 13).
            env.update({"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "6"})
        bus_config = test_session.write_bus_config(scratch)
        command = [
            "dbus-run-session", "--config-file=" + bus_config, "--",
            sys.executable, os.path.abspath(__file__), "--inner", "--backend", args.backend,
        ] + (["--compositor", display.compositor] if args.backend == "wayland" else []) + [
            "--scratch", scratch, "--outer-pid", str(os.getpid()),
        ] + (["--pictures", os.path.abspath(args.pictures)] if args.pictures else []) + [
            args.program, args.source_dir]
        group = subprocess.Popen(command, env=env, cwd=scratch, start_new_session=True)
        code = group.wait(timeout=OUTER_LIMIT_S)
    except DisplayError as error:
        print("FAIL: %s" % error, flush=True)
    except subprocess.TimeoutExpired:
        print("FAIL: the run did not end within %d s" % OUTER_LIMIT_S, flush=True)
    except SystemExit as leaving:
        code = leaving.code
    finally:
        test_session.ignore_signals()
        if group is not None:
            # The bus, the inner run and the program: the display is not in
            # the group.
            test_session.end_group(group)
        display.stop()
        # The document portal of a GNOME session mounts its file system in
        # the runtime folder.
        test_session.unmount_left_in(scratch)
    if code == 0:
        shutil.rmtree(scratch, ignore_errors=True)
    else:
        print("kept the scratch folder for inspection: " + scratch, flush=True)
    return code


# ---------------------------------------------------------------------------
# Inner run: inside the display and the bus.
# ---------------------------------------------------------------------------

def inner_main(args):
    import unittest

    import atspi_driver
    from atspi_driver import (WaitTimeout, children, descendants, end_program, find_menu_bar,
                              find_window, has_state, name, press, press_opening_modal, role,
                              set_text, showing, text_of, use_call_timeout, TEXT_FIELD)
    import pyatspi

    def wait_for(what, probe):
        return atspi_driver.wait_for(what, probe, WAIT_S)

    def extents(acc):
        return acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)

    def type_keys(text):
        """Types text on the keyboard (X test events to the focused window)."""
        pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)

    def press_key(keysym):
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)

    RETURN_KEYSYM = 0xFF0D

    # The program's own application beside GTK's (gnome_session), pictures
    # of the screen, and the printed template read back.
    import gnome_session
    import pdf_template
    import screen_picture

    def send_keys(*names):
        """Real key events: XTEST into the X server, which is the display
        itself on X11 and the one the compositor is nested in on Wayland,
        which hands them to the program."""
        x_keys.press_keys(os.environ["DISPLAY"], names)

    def send_key_edge(edge, name):
        """Only the press ("keydown") or only the release ("keyup") of a key."""
        x_keys.key_edge(os.environ["DISPLAY"], name, pressed=edge == "keydown")

    def read_ppm(data):
        # Binary PPM: P6, width, height, 255, each maybe after "#" comments,
        # then one white space and the pixels.
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            if data[at:at + 1] == b"#":
                at = data.index(b"\n", at)
                continue
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        width, height = int(fields[1]), int(fields[2])
        return screen_picture.Picture(width, height, data[at + 1:at + 1 + 3 * width * height])

    def reference_dots():
        """The dots of the README's picture of Run1, with the area they lie in."""
        png = os.path.join(args.source_dir, "docs", "run1.png")
        data = subprocess.run(["convert", png, "-depth", "8", "ppm:-"], check=True,
                              stdout=subprocess.PIPE, timeout=30).stdout
        picture = read_ppm(data)
        area = screen_picture.drawing_area(picture)
        return area, screen_picture.red_dots(picture, area)

    def screen_dots():
        """The picture of the screen and the red dots on it."""
        picture = screen_picture.grab_screen(dict(os.environ))
        return picture, screen_picture.red_dots(picture, (0, 0, picture.width, picture.height))

    def settled_screen(pause_s=0.2):
        """The screen once two pictures pause_s apart are alike: nothing is
        being drawn, moved or faded out any more."""
        pictures = [screen_picture.grab_screen(dict(os.environ))]

        def still():
            time.sleep(pause_s)
            pictures.append(screen_picture.grab_screen(dict(os.environ)))
            return pictures[-1].rgb == pictures[-2].rgb and pictures[-1]
        return wait_for("the screen to settle", still)

    def changed(before, after, x, y, least=24):
        """Whether a pixel differs by at least the given step in a channel:
        a compositor may draw its background again a shade apart."""
        a, b = before.pixel(x, y), after.pixel(x, y)
        return max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2])) >= least

    def changed_box(before, after, within=None):
        """(left, top, width, height) around every pixel that differs, within
        a box of the screen if given (a panel's clock elsewhere may turn)."""
        left, top, width, height = within or (0, 0, before.width, before.height)
        xs, ys = [], []
        for y in range(top, top + height):
            if before.row(y) == after.row(y):
                continue
            row_xs = [x for x in range(left, left + width) if changed(before, after, x, y)]
            if row_xs:
                ys.append(y)
                xs += [row_xs[0], row_xs[-1]]
        if not ys:
            return None
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    def covered_share(picture):
        """The share of a picture's pixels that are not of its most common
        colour."""
        counts = {}
        for y in range(0, picture.height, 4):
            row = picture.row(y)
            for i in range(0, len(row), 12):
                pixel = row[i:i + 3]
                counts[pixel] = counts.get(pixel, 0) + 1
        return 1 - max(counts.values()) / sum(counts.values())

    def window_box(before, after):
        """(left, top, width, height) of the window that appeared between two
        pictures: its top row is the first whose pixels changed along most of
        the window's width (its title bar), and it reaches down as far as its
        left edge changed. Whatever else the compositor drew or took away
        meanwhile (KWin 6.7 draws a large pointer on an empty screen) lies
        outside."""
        least_run = WINDOW_SIZE[0] * 4 // 5
        for y in range(before.height):
            if before.row(y) == after.row(y):
                continue
            run_start, run = None, (0, -1)
            for x in range(before.width + 1):
                if x < before.width and changed(before, after, x, y):
                    if run_start is None:
                        run_start = x
                elif run_start is not None:
                    if x - run_start > run[1] - run[0] + 1:
                        run = (run_start, x - 1)
                    run_start = None
            if run[1] - run[0] + 1 >= least_run:
                left, right, top = run[0], run[1], y
                bottom = top
                while bottom + 1 < before.height and changed(before, after, left, bottom + 1):
                    bottom += 1
                return left, top, right - left + 1, bottom - top + 1
        return None

    def x_window_geometry(title):
        """(left, top, width, height) of the X window of that title."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title,
                                "getwindowgeometry", "--shell"], check=True, timeout=20,
                               stdout=subprocess.PIPE, text=True).stdout
        values = dict(line.split("=", 1) for line in found.split() if "=" in line)
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def pointer_to(x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True, timeout=20,
                       stdout=subprocess.DEVNULL)

    def pointer_away(picture):
        pointer_to(picture.width - 1, picture.height - 1)

    def bounds(points):
        xs = [x for x, _ in points]
        ys = [y for _, y in points]
        return min(xs), min(ys), max(xs), max(ys)

    def pdf_complete(path):
        try:
            with open(path, "rb") as pdf:
                return pdf.read().rstrip().endswith(b"%%EOF")
        except OSError:
            return False

    def screenshot(path):
        if shutil.which("import") and os.environ.get("DISPLAY"):
            subprocess.run(["import", "-window", "root", path],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)

    # The program must not outlive this test runner, however it ends.
    set_parent_death_signal = test_session.with_parent_death_signal(signal.SIGKILL)
    # The program of the case that runs, for the ways out that skip cleanups.
    running = []

    program_env = dict(os.environ)
    if PROGRAM_WAYLAND_DISPLAY in program_env:
        program_env["WAYLAND_DISPLAY"] = program_env.pop(PROGRAM_WAYLAND_DISPLAY)
    golden_run1 = os.path.join(args.source_dir, "tests", "golden", "run1.cnc")
    scratch = args.scratch
    use_call_timeout()

    class ProgramCase(unittest.TestCase):
        """Each case starts the program afresh, so every case begins from
        the start-up design."""

        def setUp(self):
            self.workdir = tempfile.mkdtemp(prefix=self.id().split(".")[-1] + "-", dir=scratch)
            # The screen without the window, for the case that finds the
            # window as what the program adds to it.
            # (A compositor may still be fading out the window of the case
            # before.)
            self.desktop = None
            if self._testMethodName in NEEDS_DESKTOP:
                # The pointer where it rests in every later picture.
                self.desktop = screen_picture.grab_screen(dict(os.environ))
                pointer_away(self.desktop)
                self.desktop = settled_screen(pause_s=1)
            self.log = open(os.path.join(self.workdir, "program.log"), "wb")
            self.process = subprocess.Popen(
                [args.program], cwd=self.workdir, stdin=subprocess.DEVNULL, env=program_env,
                stdout=self.log, stderr=subprocess.STDOUT,
                preexec_fn=set_parent_death_signal)
            running.append(self.process)
            self.addCleanup(self.stop_program)
            self.app = wait_for("the program %r on the accessibility bus" % APP_NAME,
                                self.find_application)
            self.frame = wait_for("the window %r" % WINDOW_TITLE, self.find_main_window)
            self.menu_bar = wait_for("the menu bar", lambda: find_menu_bar(self.frame))
            # The window answers menu presses once its menu bar shows.
            wait_for("the menu bar items", lambda: len(children(self.menu_bar)) >= 13)

        def stop_program(self):
            if self._outcome_failed():
                screenshot(os.path.join(self.workdir, "screen-at-failure.png"))
            end_program(self.process)
            running.remove(self.process)
            self.log.close()

        def _outcome_failed(self):
            outcome = getattr(self, "_outcome", None)
            result = getattr(outcome, "result", None)
            if result is None:
                return False
            return any(test is self for test, _ in result.failures + result.errors)

        # ---- finding things ------------------------------------------------

        def find_application(self):
            return gnome_session.program_application(APP_NAME, self.process)

        def find_main_window(self):
            return find_window(self.app, WINDOW_TITLE)

        def menu_item(self, caption):
            found = [c for c in children(self.menu_bar) if name(c) == caption]
            self.assertEqual(len(found), 1, "menu bar items named %r: %d, all: %s"
                             % (caption, len(found), self.menu_captions()))
            return found[0]

        def menu_captions(self):
            return [name(c) for c in children(self.menu_bar) if role(c) == pyatspi.ROLE_MENU_ITEM]

        def print_menu_captions(self):
            print_item = self.menu_item("Print")
            popups = [c for c in children(print_item) if role(c) == pyatspi.ROLE_POPUP_MENU]
            self.assertEqual(len(popups), 1, "the Print item has no submenu")
            return [name(c) for c in children(popups[0]) if role(c) == pyatspi.ROLE_MENU_ITEM]

        def value_label(self, caption):
            """The value display standing directly above the caption label."""
            labels = [c for c in descendants(self.frame) if role(c) == pyatspi.ROLE_LABEL]
            under = [c for c in labels if name(c) == caption]
            self.assertEqual(len(under), 1, "caption labels %r: %d" % (caption, len(under)))
            below = extents(under[0])
            above = []
            for label in labels:
                box = extents(label)
                if box.x == below.x and box.y + box.height <= below.y:
                    above.append((below.y - (box.y + box.height), label))
            self.assertTrue(above, "no label stands above %r" % caption)
            return min(above, key=lambda pair: pair[0])[1]

        def value_text(self, caption):
            return name(self.value_label(caption))

        def boxes(self):
            """The open boxes and dialogs of the program: every showing top-level
            window but the main one."""
            return [w for w in children(self.app)
                    if role(w) in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT,
                                   pyatspi.ROLE_FILE_CHOOSER, pyatspi.ROLE_FRAME,
                                   pyatspi.ROLE_WINDOW)
                    and name(w) != WINDOW_TITLE and showing(w)]

        def wait_for_box(self, what, match):
            def probe():
                for box in self.boxes():
                    if match(box):
                        return box
                return None
            return wait_for(what, probe)

        def wait_no_box(self):
            wait_for("every box to close", lambda: not self.boxes())

        def child_named(self, box, wanted_role, wanted_name):
            """The one control of that role (or of one of a tuple of roles)
            and name in the box."""
            roles = wanted_role if isinstance(wanted_role, tuple) else (wanted_role,)
            found = [c for c in descendants(box)
                     if role(c) in roles and name(c) == wanted_name]
            self.assertEqual(len(found), 1, "%s %r in %r: %d found"
                             % (wanted_role, wanted_name, name(box), len(found)))
            return found[0]

        def wait_caption(self, old, new):
            wait_for("the menu caption %r to become %r" % (old, new),
                     lambda: new in self.menu_captions())

        # ---- commands ------------------------------------------------------

        def run_layout(self, caption):
            press(self.menu_item(caption))
            holes = wait_for("a hole count after %s" % caption,
                             lambda: self.value_text("#Holes"))
            self.assertFalse(self.boxes(), "%s opened a box" % caption)
            return holes

        def open_input_box(self, caption, prompt):
            press_opening_modal(self.menu_item(caption))
            box = self.wait_for_box(
                "the input box of %r" % caption,
                lambda b: any(role(c) == pyatspi.ROLE_LABEL and name(c) == prompt
                              for c in descendants(b)))
            self.assertEqual(name(box), APP_NAME, "the input box's title")
            # Typed keys go to the window with the keyboard focus.
            wait_for("the input box to become the active window",
                     lambda: has_state(box, pyatspi.STATE_ACTIVE))
            field = wait_for("the input box's entry field to have the focus", lambda: next(
                (c for c in descendants(box) if role(c) in TEXT_FIELD
                 and has_state(c, pyatspi.STATE_EDITABLE)
                 and has_state(c, pyatspi.STATE_FOCUSED)), None))
            self.assertEqual(text_of(field), "", "the entry field is empty at first")
            self.child_named(box, pyatspi.ROLE_PUSH_BUTTON, "OK")
            self.child_named(box, pyatspi.ROLE_PUSH_BUTTON, "Cancel")
            return box, field

        def print_menu_item(self, caption):
            popups = [c for c in children(self.menu_item("Print"))
                      if role(c) == pyatspi.ROLE_POPUP_MENU]
            self.assertEqual(len(popups), 1, "the Print item has no submenu")
            found = [c for c in children(popups[0])
                     if role(c) == pyatspi.ROLE_MENU_ITEM and name(c) == caption]
            self.assertEqual(len(found), 1, "items %r of the Print submenu" % caption)
            return found[0]

        def focused_items(self):
            """What the accessibility bus says has the focus among the menu
            items: captions of the bar's, "Print > caption" of the submenu's."""
            focused = []
            for item in children(self.menu_bar):
                if role(item) != pyatspi.ROLE_MENU_ITEM:
                    continue
                if has_state(item, pyatspi.STATE_FOCUSED):
                    focused.append(name(item))
                for popup in children(item):
                    if role(popup) == pyatspi.ROLE_POPUP_MENU:
                        focused += ["%s > %s" % (name(item), name(c)) for c in children(popup)
                                    if has_state(c, pyatspi.STATE_FOCUSED)]
            return focused

        def keys_until_focused(self, keys, wanted):
            """Types the keys, then waits until exactly the items wanted have
            the focus."""
            self._keys_until(keys, wanted, lambda focused: focused == wanted)

        def keys_until_item_focused(self, keys, item):
            """Types the keys, then waits until the item is among those that
            have the focus (a submenu's item and the bar's item above it)."""
            self._keys_until(keys, item, lambda focused: item in focused)

        def key_held_until_item_focused(self, key, item):
            """Presses the key and holds it until the item has the focus, as
            a hand holds a key until the menu it opens shows. A submenu asks
            the compositor for its grab with the serial of the key's press,
            and weston refuses a grab once the key is released: a program
            slow to open the menu (emulated, under load) would see it closed
            at once after a tap. (The test displays do not repeat keys.)"""
            send_key_edge("keydown", key)
            try:
                self._wait_for_focus("%s to have the focus while %s is down" % (item, key),
                                     lambda focused: item in focused)
            finally:
                send_key_edge("keyup", key)

        def _keys_until(self, keys, wanted, reached):
            send_keys(*keys)
            self._wait_for_focus("%s to have the focus after the keys %s"
                                 % (wanted, " ".join(keys)), reached)

        def _wait_for_focus(self, what, reached):
            """Waits until the focused items satisfy reached; says which items
            have the focus when it gives up."""
            try:
                wait_for(what, lambda: reached(self.focused_items()))
            except WaitTimeout as error:
                raise WaitTimeout("%s; focused: %s" % (error, self.focused_items())) from None

        def give_window_the_keyboard(self):
            if args.backend == "x11":
                # No window manager: the window takes the keyboard focus itself.
                subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                "^%s$" % WINDOW_TITLE, "windowfocus", "--sync"],
                               check=True, timeout=20, stdout=subprocess.DEVNULL)
            wait_for("the window to be the active one",
                     lambda: has_state(self.frame, pyatspi.STATE_ACTIVE))

        def keep_picture(self, picture, name_):
            picture.write_png(os.path.join(self.workdir, name_))
            if args.pictures:
                os.makedirs(args.pictures, exist_ok=True)
                picture.write_png(os.path.join(args.pictures, "%s-%s" % (args.backend, name_)))

        def type_into(self, field, text):
            type_keys(text)
            wait_for("the entry field to read %r" % text, lambda: text_of(field) == text)

        # ---- the cases -----------------------------------------------------

        def test_start_up_captions_and_values(self):
            self.assertEqual(self.menu_captions(), MENU_BAR_CAPTIONS)
            self.assertEqual(self.print_menu_captions(), PRINT_MENU_CAPTIONS)
            for caption, text in START_VALUES.items():
                self.assertEqual(self.value_text(caption), text,
                                 "the value shown above %r at start" % caption)
            self.assertFalse(self.boxes(), "a box is open at start")

        def test_tiers_through_the_input_box_then_run1(self):
            box, field = self.open_input_box("#tiers=10", "Enter number of tiers")
            self.type_into(field, "12")
            press(self.child_named(box, pyatspi.ROLE_PUSH_BUTTON, "OK"))
            self.wait_no_box()
            self.wait_caption("#tiers=10", "#tiers=12")
            self.assertEqual(self.value_text("Tiers or Rings"), "12")
            self.assertNotIn("#tiers=10", self.menu_captions())
            # Only the next run uses the new value.
            self.assertEqual(self.value_text("#Holes"), "")

            holes = self.run_layout("Run1")
            self.assertEqual(holes, str(ring_layout_holes(12, 5, 5, 1)))
            # The typical spacing follows the holes added per tier and the
            # radius only, not the number of tiers.
            self.assertEqual(self.value_text("Typ. Spacing"), RUN1_DEFAULT_SPACING)
            # The run changes no parameter display.
            self.assertIn("#tiers=12", self.menu_captions())
            self.assertEqual(self.value_text("Tiers or Rings"), "12")

        def test_run1_make_nc_writes_the_golden_program(self):
            with open(golden_run1, "rb") as golden_file:
                golden = golden_file.read()
            holes = self.run_layout("Run1")
            self.assertEqual(holes, str(ring_layout_holes(10, 5, 5, 1)))
            self.assertEqual(self.value_text("Typ. Spacing"), RUN1_DEFAULT_SPACING)
            # The golden file is the drilling program of what the window shows.
            self.assertTrue(golden.startswith(NC_HEADER) and golden.endswith(NC_TRAILER))
            drilling = golden[len(NC_HEADER):-len(NC_TRAILER)].split(b"\r\n")[:-1]
            self.assertEqual(len(drilling), int(holes))
            self.assertTrue(all(line.startswith(b"G81 X") and line.endswith(b" Z-0.3 R0.1")
                                for line in drilling))
            self.assertEqual(drilling[-1], b"G81 X0.0 Y0.0 Z-0.3 R0.1", "the centre hole last")

            out = os.path.join(self.workdir, "out")
            os.makedirs(out)
            # Typed without an extension: the dialog adds ".cnc".
            typed = os.path.join(out, "design")
            written = typed + ".cnc"

            press_opening_modal(self.menu_item("Make NC"))
            dialog = self.wait_for_box(
                "the save dialog",
                lambda b: any(role(c) == pyatspi.ROLE_LABEL and name(c) == "File name:"
                              for c in descendants(b)))
            self.child_named(dialog, pyatspi.ROLE_COMBO_BOX, "cnc (*.cnc)")
            field = self.child_named(dialog, TEXT_FIELD, "File name:")
            self.assertEqual(text_of(field), "", "the first save dialog proposes no name")
            save = self.child_named(dialog, pyatspi.ROLE_PUSH_BUTTON, "Save")
            set_text(field, typed)
            wait_for("the file name field to read the typed path",
                     lambda: text_of(field) == typed)
            wait_for("the Save button to become enabled",
                     lambda: has_state(save, pyatspi.STATE_ENABLED))
            press(save)
            self.wait_no_box()

            try:
                wait_for("the NC file %s" % written, lambda: os.path.exists(written))
            except WaitTimeout as error:
                raise WaitTimeout("%s; the folder holds %s" % (error, os.listdir(out))) from None
            wait_for("the NC file to be complete",
                     lambda: os.path.getsize(written) >= len(golden))
            with open(written, "rb") as nc_file:
                content = nc_file.read()
            if content != golden:
                got, want = content.split(b"\r\n"), golden.split(b"\r\n")
                first = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b),
                             min(len(got), len(want)))
                self.fail("%s differs from %s at line %d: %r instead of %r (%d bytes, want %d)"
                          % (written, golden_run1, first + 1,
                             got[first] if first < len(got) else b"<end>",
                             want[first] if first < len(want) else b"<end>",
                             len(content), len(golden)))
            self.assertEqual(sorted(os.listdir(out)), ["design.cnc"],
                             "the save leaves nothing else in the folder")

            # The next save dialog proposes the path chosen; cancelling it
            # leaves the file as it is.
            before = os.stat(written)
            press_opening_modal(self.menu_item("Make NC"))
            dialog = self.wait_for_box(
                "the second save dialog",
                lambda b: any(role(c) == pyatspi.ROLE_LABEL and name(c) == "File name:"
                              for c in descendants(b)))
            field = self.child_named(dialog, TEXT_FIELD, "File name:")
            wait_for("the second dialog to propose design.cnc in %s" % out,
                     lambda: text_of(field) == "design.cnc"
                     and any(role(c) == pyatspi.ROLE_COMBO_BOX and name(c) == out
                             for c in descendants(dialog)))
            press(self.child_named(dialog, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
            self.wait_no_box()
            after = os.stat(written)
            self.assertEqual((after.st_size, after.st_mtime_ns, after.st_ino),
                             (before.st_size, before.st_mtime_ns, before.st_ino))
            with open(written, "rb") as nc_file:
                self.assertEqual(nc_file.read(), golden)

        def test_rejected_start_number_says_try_again(self):
            box, field = self.open_input_box("#start=5", "Enter Starting Number")
            self.type_into(field, "abc")
            press_key(RETURN_KEYSYM)
            message = self.wait_for_box(
                "a message box saying \"try again\"",
                lambda b: any(role(c) == pyatspi.ROLE_LABEL and name(c) == "try again"
                              for c in descendants(b)))
            self.assertEqual(name(message), APP_NAME, "the message box's title")
            buttons = [name(c) for c in descendants(message) if role(c) == pyatspi.ROLE_PUSH_BUTTON]
            self.assertEqual(buttons, ["OK"], "the message box's buttons")
            press(self.child_named(message, pyatspi.ROLE_PUSH_BUTTON, "OK"))
            self.wait_no_box()

            self.assertEqual(self.menu_captions(), MENU_BAR_CAPTIONS)
            self.assertEqual(self.value_text("Start#"), "5")
            # The design is unchanged too: Run1 still lays out the defaults.
            self.assertEqual(self.run_layout("Run1"), str(ring_layout_holes(10, 5, 5, 1)))

        def test_run1_draws_the_dots_of_the_readme_picture(self):
            area, wanted = reference_dots()
            self.assertEqual(len(wanted), RUN1_HOLES, "dots in docs/run1.png")
            self.assertEqual(self.run_layout("Run1"), str(RUN1_HOLES))
            pictures = []

            def drawn():
                pictures.append(screen_dots())
                if len(pictures) < 2 or len(pictures[-1][1]) != RUN1_HOLES:
                    return None
                # Two pictures in a row alike: the drawing is complete.
                return pictures[-1][0].rgb == pictures[-2][0].rgb and pictures[-1]
            try:
                picture, dots = wait_for("%d red dots on the screen" % RUN1_HOLES, drawn)
            except WaitTimeout as error:
                raise WaitTimeout("%s; %d found" % (error, len(pictures[-1][1]))) from None
            finally:
                if pictures:
                    self.keep_picture(pictures[-1][0], "run1.png")
            # The pattern is the README's, scaled to this drawing area: on
            # Wayland Qt's own title bar takes its room from the fixed outer
            # size, and the drawing scale maps the same design units onto it.
            want_box = bounds([c for c, _ in wanted])
            got_box = bounds([c for c, _ in dots])
            sx = (got_box[2] - got_box[0]) / (want_box[2] - want_box[0])
            sy = (got_box[3] - got_box[1]) / (want_box[3] - want_box[1])
            # Each dot is the pen's few pixels around where it falls: at
            # another scale its pixels, and so their centre, may move by up
            # to a pixel, and the pattern's extent by as much again.
            tolerance = 0 if (sx, sy) == (1, 1) else 2
            unmatched, matched, largest = [], set(), 0.0
            for (cx, cy), _group in wanted:
                want = (got_box[0] + (cx - want_box[0]) * sx, got_box[1] + (cy - want_box[1]) * sy)
                nearest = min(range(len(dots)), key=lambda i: (dots[i][0][0] - want[0]) ** 2
                              + (dots[i][0][1] - want[1]) ** 2)
                off = max(abs(dots[nearest][0][0] - want[0]), abs(dots[nearest][0][1] - want[1]))
                largest = max(largest, off)
                matched.add(nearest)
                if off > tolerance:
                    unmatched.append("(%.1f, %.1f) -> nearest (%.1f, %.1f)"
                                     % (*want, *dots[nearest][0]))
            self.assertEqual(unmatched, [], "dots of docs/run1.png without a dot on the screen "
                             "(scale %.4f x %.4f)" % (sx, sy))
            self.assertEqual(len(matched), RUN1_HOLES, "screen dots matched by the README's")
            print("  the README's dots scaled by %.4f x %.4f (drawing area %d x %d there), "
                  "largest offset %.2f px" % (sx, sy, area[2], area[3], largest), flush=True)
            if args.backend == "x11":
                # No window manager, no frame: the README's very pixels.
                corner = lambda groups: bounds([p for _, g in groups for p in g])[:2]  # noqa
                (wx, wy), (gx, gy) = corner(wanted), corner(dots)
                self.assertEqual(sorted((x - gx, y - gy) for _, g in dots for x, y in g),
                                 sorted((x - wx, y - wy) for _, g in wanted for x, y in g),
                                 "the red pixels of the drawing area")

        def test_print_goes_to_a_pdf_file_chosen_in_printer_setup(self):
            self.run_layout("Run1")
            press_opening_modal(self.print_menu_item("Printer Setup"))
            form = self.wait_for_box("the Printer Setup form", lambda b: name(b) == SETUP_TITLE)
            field = wait_for("the PDF file's path field", lambda: next(
                (c for c in descendants(form) if role(c) in TEXT_FIELD and name(c) == PDF_ENTRY),
                None))
            path = os.path.join(self.workdir, "template.pdf")
            set_text(field, path)
            wait_for("the path field to read the path", lambda: text_of(field) == path)
            press(self.child_named(form, pyatspi.ROLE_PUSH_BUTTON, "OK"))
            self.wait_no_box()
            press_opening_modal(self.print_menu_item("Print"))
            wait_for("the PDF file %s" % path, lambda: pdf_complete(path))
            self.wait_no_box()
            pages, size, shapes = pdf_template.read_pdf(path)
            self.assertEqual(pages, 1)
            # Letter, the least margins on every side: no printer about.
            self.assertEqual((round(size[0]), round(size[1])), (612, 792))
            margin = pdf_template.PDF_LEAST_MARGIN_PT
            pdf_template.compare_discs(
                shapes, pdf_template.expected_discs(
                    pdf_template.golden_holes(args.source_dir, "run1.cnc"), 0.02,
                    lambda x, y: (margin + 72 * x, margin + 72 * y)), path)

        def test_the_window_keeps_its_size_and_shows_where_the_keyboard_is(self):
            """The window that the user sees has the design's outer size; on
            Wayland, where it draws its own title bar, neither a double click
            on that bar nor the desktop's maximise key changes it, and its
            close button ends the program. The item that F10 highlights
            stands out from the bar at least 3 : 1."""
            self.give_window_the_keyboard()
            covered = covered_share(self.desktop)
            if args.compositor == "kwin_wayland" and covered > 0.02:
                self.skipTest("KWin draws its pointer over %.0f %% of the empty nested screen "
                              "(KWin 6.7 of Debian testing does), over where it opens windows: "
                              "no picture shows the window alone" % (100 * covered))
            shown = settled_screen()
            self.keep_picture(self.desktop, "desktop.png")
            self.keep_picture(shown, "window.png")
            if args.backend == "x11":
                # No window manager, no frame: the window is what X places
                # (its black field would not differ from the black root).
                window = x_window_geometry(WINDOW_TITLE)
            else:
                window = window_box(self.desktop, shown)
            self.assertIsNotNone(window, "the window changed nothing on the screen")
            left, top, width, height = window
            self.assertLessEqual(abs(width - WINDOW_SIZE[0]), 2, "the visible window %s" % (window,))
            self.assertLessEqual(abs(height - WINDOW_SIZE[1]), 2, "the visible window %s" % (window,))
            print("  the visible window: %d x %d at (%d, %d)" % (width, height, left, top),
                  flush=True)

            def unchanged(what):
                pointer_away(shown)
                after = settled_screen()
                if after.rgb != shown.rgb:
                    self.keep_picture(after, "after-%s.png" % what.replace(" ", "-"))
                self.assertIsNone(changed_box(shown, after, window), "the window after %s" % what)

            frame = extents(self.frame)
            buttons = [b for b in descendants(self.frame)
                       if role(b) == pyatspi.ROLE_PUSH_BUTTON and name(b) == "Close"]
            # The pointer of XTEST reaches the clients of a nested mutter or
            # KWin; weston keeps a pointer of its own.
            pointer = args.backend == "wayland" and args.compositor in ("mutter", "kwin_wayland")
            if args.backend == "wayland":
                self.assertEqual(len(buttons), 1, "the title bar's close button")
                if pointer:
                    bar = extents(self.menu_bar)
                    # The title bar: above the menu bar, inside the window.
                    pointer_to(left + width // 3, top + (bar.y - frame.y) // 2)
                    subprocess.run(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"],
                                   check=True, timeout=20, stdout=subprocess.DEVNULL)
                    unchanged("a double click on the title bar")
                send_keys("super+Up")
                unchanged("the desktop's maximise key")
            else:
                self.assertEqual(buttons, [], "a title bar of the program's without a frame")

            # F10's highlight on the bar: what changes is the first item's
            # place, and it stands out.
            send_keys("F10")
            self._wait_for_focus("Run1 to have the focus after F10",
                                 lambda focused: focused == ["Run1"])
            pointer_away(shown)
            lit = settled_screen()
            self.keep_picture(lit, "f10.png")
            item = changed_box(shown, lit, window)
            self.assertIsNotNone(item, "F10 changed nothing on the screen")
            bar = extents(self.menu_bar)
            self.assertLessEqual(item[3], bar.height, "F10 changed more than the bar: %s"
                                 % (item,))
            ratio = screen_picture.contrast(screen_picture.most_common_colour(lit, item),
                                            screen_picture.most_common_colour(shown, item))
            print("  the highlighted item %s: %.2f : 1 against the bar" % (item, ratio),
                  flush=True)
            self.assertGreaterEqual(ratio, 3)
            send_keys("Escape")
            self._wait_for_focus("no item to have the focus after Escape",
                                 lambda focused: focused == [])

            if args.backend == "wayland":
                if pointer:
                    close = extents(buttons[0])
                    pointer_to(left + close.x - frame.x + close.width // 2,
                               top + close.y - frame.y + close.height // 2)
                    subprocess.run(["xdotool", "click", "1"], check=True, timeout=20,
                                   stdout=subprocess.DEVNULL)
                else:
                    press(buttons[0])
                try:
                    code = self.process.wait(timeout=WAIT_S)
                except subprocess.TimeoutExpired:
                    self.fail("the close button did not end the program")
                self.assertEqual(code, 0, "the program's exit status after its close button")

        def test_the_keyboard_reaches_the_menu_bar_and_the_print_submenu(self):
            self.give_window_the_keyboard()
            self.assertEqual(self.focused_items(), [])
            # F10: the first item; along the bar to Print; into its submenu.
            self.keys_until_focused(["F10"], ["Run1"])
            self.keys_until_focused(["Right"] * (len(MENU_BAR_CAPTIONS) - 1), ["Print"])
            self.key_held_until_item_focused("Down", "Print > Print")
            self.keys_until_item_focused(["Down", "Down"], "Print > Printer Setup")
            # Return runs it; Escape leaves the form it opens.
            send_keys("Return")
            form = self.wait_for_box("the Printer Setup form", lambda b: name(b) == SETUP_TITLE)
            wait_for("the form to be the active window",
                     lambda: has_state(form, pyatspi.STATE_ACTIVE))
            send_keys("Escape")
            self.wait_no_box()
            self.give_window_the_keyboard()

            # Alt alone opens the bar too; Return runs its first item.
            self.keys_until_focused(["alt"], ["Run1"])
            send_keys("Return")
            wait_for("Run1's hole count", lambda: self.value_text("#Holes") == str(RUN1_HOLES))
            wait_for("the bar to give up the focus", lambda: self.focused_items() == [])
            self.assertEqual(self.value_text("Typ. Spacing"), RUN1_DEFAULT_SPACING)

            # Escape leaves the bar without running the item it is on.
            self.keys_until_focused(["F10", "Right"], ["Run2"])
            self.keys_until_focused(["Escape"], [])
            self.assertEqual(self.value_text("Typ. Spacing"), RUN1_DEFAULT_SPACING)
            self.assertFalse(self.boxes())

    # Every way out of this run kills the program first.
    test_session.guard_inner_run(INNER_LIMIT_S, args.outer_pid, running)

    # Under GNOME's compositor the program runs as in a GNOME login: the
    # desktop portal with GNOME's backend on the session bus, and
    # XDG_CURRENT_DESKTOP=GNOME. Without the portal the cases still run,
    # and the run says so.
    session = None
    if args.backend == "wayland" and args.compositor == "mutter":
        session = gnome_session.GnomeSession(os.path.join(scratch, "gnome-session"), program_env)
        session.start()
        print(session.summary(), flush=True)
        program_env.update(session.program_env())
    try:
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(ProgramCase)
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    finally:
        if session is not None:
            session.stop()
    signal.alarm(0)
    return 0 if result.wasSuccessful() else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--scratch", help=argparse.SUPPRESS)
    parser.add_argument("--outer-pid", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--backend", choices=("x11", "wayland"), default="x11",
                        help="the display the program runs on (default: %(default)s)")
    parser.add_argument("--compositor", choices=("mutter", "weston", "kwin_wayland"),
                        help="for --backend wayland: the compositor (default: the first "
                        "installed of mutter and weston)")
    parser.add_argument("--pictures", help="a folder to keep the screen pictures in")
    parser.add_argument("program", help="the holelayout executable")
    parser.add_argument("source_dir", help="the source tree (for tests/golden)")
    args = parser.parse_args()
    if args.inner:
        return inner_main(args)
    return outer_main(args)


if __name__ == "__main__":
    sys.exit(main())
