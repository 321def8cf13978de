#!/usr/bin/python3
"""The Windows build of holelayout, as unpacked from its zip, under Wine on a
virtual X display, driven with keys and the mouse through the X server as a
user would, and checked against the native Linux program.

    wine_e2e_test.py ZIP NATIVE_PROGRAM [--source-dir DIR] [--wine-folder DIR]
                     [--picture PNG] [--only TEXT]

ZIP is holelayout-<version>-windows-x64.zip; NATIVE_PROGRAM the Linux build
of the same sources, run on the same display for the reference picture and
the reference template. --wine-folder keeps the Wine prefix there between
runs (made when missing, locked while in use); without it a fresh prefix is
made in the scratch folder. --picture writes the window after Run1 under
Wine as a PNG file. --only runs the cases whose names hold TEXT.

Exit code 0: passed; 77: skipped (no Wine, Xvfb, xdotool, xwd, mingw-w64
compiler or cupsd); else failed. A failed run keeps its scratch folder and
says where it is.

One private X display, one private CUPS scheduler with a file queue, and one
wineserver for the prefix serve every case; each case starts the program
afresh. There is no accessibility bus under Wine: the test finds windows by
their titles (xdotool search), reads the drawing from the screen (xwd), reads
message boxes from the Windows clipboard (Ctrl+C copies a box's title, text
and buttons; tests/windows/clipboard_text.c prints them), and reads what the
program wrote: NC files and PDF files. Small Windows helpers beside this
file, compiled with mingw-w64 for each run, hold a file open without sharing
(hold_file.c), and say what Windows itself reports of a printer's page
(printer_caps.c) and of the window's frame (window_frame.c). On every way out the program, the
helpers, the wineserver with every process of the prefix, the scheduler and
the display are ended, in that order, and the server's socket folder in /tmp
is removed.

Wine's loader, its server and their environment are those that
tools/windows/wine-env.sh gives the bash scripts (wine_env.py reads them
from it): TMPDIR is never set for Wine, which Debian 13's Wine 10 does not
survive. The test adds its own home, scheduler, display and language.
"""

import argparse
import fcntl
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
# x_input.py lies beside this file; what the tests share, in tests/support.
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "support"))

import pdf_template  # noqa: E402
import private_spooler  # noqa: E402
import screen_picture  # noqa: E402
import test_session  # noqa: E402
import tool_run  # noqa: E402
import wine_env  # noqa: E402
from x_input import WaitTimeout, XInput, wait_for  # noqa: E402

SKIP = 77
MINGW_CC = "x86_64-w64-mingw32-gcc"
FILE_QUEUE = "holelayout-file"
WINDOW_TITLE = "Collander and Sprinkler Head Designs"
APP_TITLE = "holelayout"
SAVE_TITLE = "Save As"
SETUP_TITLE = "Printer Setup"
MENU_BAR = ["Run1", "Run2", "Run3", "Run4", "Run5", "#start", "#Add", "#tiers", "Ctr", "Info",
            "Make NC", "Radius", "Print"]
PRINT_MENU = ["Print", "Hole size", "Printer Setup"]
RUN1_HOLES = 276

# The whole run, prefix and display included; a warm run takes well under
# three minutes.
RUN_LIMIT_S = 540
# One window appearing or going, one file being written.
WAIT_S = 30
# A Wine program's first window, in a prefix that may still be settling.
START_WAIT_S = 90

# Discs of the template printed to a PDF file, against the native one.
PDF_TOLERANCE_IN = 0.002


def log(text):
    try:
        print(text, flush=True)
    except OSError:
        pass


class Skip(Exception):
    pass


class Failure(AssertionError):
    pass


class Abandoned(KeyboardInterrupt):
    """Ends the whole run at once: unittest lets only this kind of exception
    through a case (it would take any other for the case's failure and go
    on with the next one)."""

    def __init__(self, reason, code):
        super().__init__(reason)
        self.reason = reason
        self.code = code


def windows_path(path):
    """The path as Windows programs under Wine name it: drive Z: is /."""
    return "Z:" + str(path).replace("/", "\\")


# ---------------------------------------------------------------------------
# Wine: the prefix, its wineserver and the programs in it.
# ---------------------------------------------------------------------------

class Wine:
    """The loader, the server and their environment are those of
    tools/windows/wine-env.sh (wine_env.py reads them from it), with this
    test's own additions below."""

    def __init__(self, folder, display_env, spooler_socket, scratch):
        self.folder = folder
        self.prefix = os.path.join(folder, "prefix")
        self.home = os.path.join(folder, "home")
        self.scratch = scratch
        self.server_process = None
        self.lock = None
        os.makedirs(self.home, exist_ok=True)
        env = dict(os.environ)
        # Nothing of the caller's Wine, Qt or display: wine-env.sh's defaults
        # and this run's display alone.
        for name in list(env):
            if name.startswith(("QT_", "WINE", "DISPLAY", "XAUTHORITY", "WAYLAND")):
                env.pop(name)
        # The default printer is the first queue of this scheduler.
        env.pop("PRINTER", None)
        env.pop("LPDEST", None)
        # Wine's caches and settings in the home below, not where the
        # caller's folders would take them.
        for name in ("XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
            env.pop(name, None)
        env.update(display_env)
        env.update({
            # Errors but no fixme lines of Wine's: a failed run's logs
            # (the program's, wineboot's, the server's) tell why.
            "WINEDEBUG": "fixme-all",
            # A home of the prefix's own: what Wine and its fonts cache in
            # the home stays in the Wine folder, out of the user's.
            "HOME": self.home,
            # Windows' own texts in the message boxes read back, the same
            # as the native program's language.
            "LC_ALL": "C.UTF-8",
            "LANG": "C.UTF-8",
            # Wine shows the queues of this scheduler as Windows printers.
            "CUPS_SERVER": spooler_socket,
        })
        wine = wine_env.setup(self.prefix, env)
        self.wine = wine.loader
        self.server = wine.server
        self.env = wine.env
        # Run as root, every process of the prefix loses the capabilities
        # that pass over file permissions, so that a folder without write
        # access is one for the program (the wineserver opens the files).
        self.launcher = []
        if os.geteuid() == 0:
            self.launcher = ["setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"]

    def command(self, *arguments):
        return self.launcher + [self.wine, *arguments]

    def take_lock(self):
        # Held once self.lock is set: a run ended while it waits here must
        # leave the other run's server and its folder alone.
        lock = open(os.path.join(self.folder, "in-use.lock"), "w")
        try:
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                log("waiting for another run to let go of the Wine folder %s" % self.folder)
                fcntl.flock(lock, fcntl.LOCK_EX)
        except BaseException:
            lock.close()
            raise
        self.lock = lock

    def start(self):
        self.take_lock()
        # The server needs the folder; wineboot fills it.
        os.makedirs(self.prefix, exist_ok=True)
        if self.server_listens():
            # A server of an earlier run that was killed outlives it for a
            # while; the prefix is this run's (locked), so it may go.
            log("a wineserver of an earlier run still serves %s; ending it" % self.prefix)
            subprocess.run(self.launcher + [self.server, "-k"], env=self.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
            subprocess.run(self.launcher + [self.server, "-w"], env=self.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        if not self.start_server():
            raise Failure("the wineserver ended at start with code %d; see %s"
                          % (self.server_process.returncode, self.server_log))
        if not os.path.exists(os.path.join(self.prefix, "system.reg")):
            log("making the Wine prefix %s (wineboot -i)" % self.prefix)
            started = time.monotonic()
            self.run_logged("wineboot", [self.wine, "wineboot", "-i"], timeout=240)
            # Measured: until the first server of a new prefix has ended,
            # every program started in it waits some ten seconds for its
            # first window; after a restart it takes about one.
            self.stop_server()
            if not self.start_server():
                raise Failure("the wineserver ended at its restart with code %d; see %s"
                              % (self.server_process.returncode, self.server_log))
            log("prefix made in %.1f s" % (time.monotonic() - started))

    def start_server(self):
        """Starts the prefix's server; whether it listens."""
        self.server_log = os.path.join(self.scratch, "wineserver.log")
        log_file = open(self.server_log, "ab")
        # Persistent for a while after the last client, in the foreground so
        # that it is this run's child; ended with -k and waited for.
        self.server_process = subprocess.Popen(
            self.launcher + [self.server, "-f", "-p30"], env=self.env, stdin=subprocess.DEVNULL,
            stdout=log_file, stderr=subprocess.STDOUT, start_new_session=True)
        log_file.close()
        wait_for("the wineserver of %s" % self.prefix,
                 lambda: self.server_process.poll() is not None or self.server_listens(), 20)
        return self.server_process.poll() is None

    def server_listens(self):
        # The socket is there once the server listens, and stays behind a
        # server that was killed: whether a server answers on it.
        path = wine_env.server_socket(self.prefix)
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            probe.connect(path)
            return True
        except OSError:
            return False
        finally:
            probe.close()

    def run_logged(self, what, command, timeout=60, check=True):
        path = os.path.join(self.scratch, "%s.log" % what)
        with open(path, "ab") as out:
            result = subprocess.run(self.launcher + command, env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT, timeout=timeout)
        if check and result.returncode != 0:
            raise Failure("%s ended with %d; see %s" % (" ".join(command), result.returncode, path))
        return result.returncode

    def output_of(self, *arguments, timeout=30):
        result = subprocess.run(self.command(*arguments), env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        return result.returncode, result.stdout, result.stderr.decode(errors="replace")

    def stop_server(self):
        if self.server_process is not None:
            # Ends every process of the prefix, then the server itself.
            subprocess.run(self.launcher + [self.server, "-k"], env=self.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
            try:
                self.server_process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.server_process.kill()
                self.server_process.wait(timeout=10)
            self.server_process = None

    def stop(self):
        self.stop_server()
        if self.lock is not None:
            # The server's folder in /tmp outlives it; the next run's server
            # makes it anew.
            try:
                wine_env.forget_server_folder(self.env)
            except (RuntimeError, OSError, subprocess.SubprocessError) as error:
                log("forgetting the wineserver's folder: %s" % error)
            self.lock.close()
            self.lock = None


def build_helpers(folder):
    """The Windows helpers of this test, compiled with mingw-w64."""
    made = {}
    for name, before, after in (("hold_file", ["-municode"], []), ("clipboard_text", [], []),
                                ("printer_caps", [], ["-lgdi32"]),
                                ("window_frame", ["-municode"], [])):
        exe = os.path.join(folder, name + ".exe")
        subprocess.run([MINGW_CC, "-O2", "-Wall", "-Wextra", "-Werror", *before, "-o", exe,
                        str(HERE / (name + ".c")), *after], check=True, timeout=120)
        made[name] = exe
    return made


def unpack(zip_path, folder):
    """Unpacks the zip as a user would and finds the program in it."""
    with zipfile.ZipFile(zip_path) as archive:
        bad = archive.testzip()
        if bad is not None:
            raise Failure("%s: the member %s is damaged" % (zip_path, bad))
        archive.extractall(folder)
    found = [os.path.join(root, name) for root, _dirs, names in os.walk(folder)
             for name in names if name.lower() == "holelayout.exe"]
    if len(found) != 1:
        raise Failure("%s holds %d holelayout.exe: %s" % (zip_path, len(found), found))
    return found[0]


# ---------------------------------------------------------------------------
# The running program, native or under Wine, and what it shows.
# ---------------------------------------------------------------------------

class Program:
    """One run of the program: its main window, its menus and its boxes."""

    def __init__(self, session, command, env, workdir, under_wine):
        self.session = session
        self.x = session.x
        self.under_wine = under_wine
        self.workdir = workdir
        self.log_path = os.path.join(workdir, "program.log")
        self.log = open(self.log_path, "wb")
        started = time.monotonic()
        self.process = subprocess.Popen(command, env=env, cwd=workdir, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        session.programs.append(self)
        try:
            self.window = self.x.wait_window(WINDOW_TITLE, START_WAIT_S if under_wine else WAIT_S)
        except WaitTimeout:
            raise Failure("the main window did not appear; the program %s; its log:\n%s"
                          % ("ended with %s" % self.process.poll()
                             if self.process.poll() is not None else "still runs",
                             self.log_tail())) from None
        self.start_time = time.monotonic() - started
        # The drawing area, once the window is painted.
        self.area = wait_for("the drawing area to be painted", self.find_area, WAIT_S)

    def log_tail(self, lines=30):
        self.log.flush()
        with open(self.log_path, errors="replace") as f:
            return "".join(f.readlines()[-lines:])

    def end(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGTERM)
                self.process.wait(timeout=5)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                pass
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(timeout=10)
        self.log.close()
        if self in self.session.programs:
            self.session.programs.remove(self)
        # The window goes with the process; the next program must not find
        # this one.
        self.x.wait_gone(WINDOW_TITLE, WAIT_S)

    # ---- the screen --------------------------------------------------------

    def window_picture(self):
        x, y, width, height = self.x.geometry(self.window)
        return screen_picture.grab_screen(self.x.env).crop(x, y, width, height)

    def still_picture(self):
        """The window with the pointer away from it, once two pictures in a
        row are the same."""
        x, y, _width, _height = self.x.geometry(self.window)
        self.x.xdotool("mousemove", str(max(0, x - 50)), str(max(0, y - 50)))
        pictures = [self.window_picture()]

        def settled():
            pictures.append(self.window_picture())
            return pictures[-1].rgb == pictures[-2].rgb and pictures[-1]
        return wait_for("the window to settle", settled, WAIT_S)

    def find_area(self):
        area = screen_picture.drawing_area(self.window_picture())
        return area if area[2] > 100 and area[3] > 100 else None

    def dots(self):
        picture = self.window_picture()
        return picture, screen_picture.red_dots(picture, self.area)

    # ---- menus -------------------------------------------------------------

    def focus(self):
        self.x.point_at(self.window)

    def menu(self, caption):
        """Picks an item of the menu bar with the keyboard: Alt, then Right
        to the item, then Enter."""
        self.focus()
        self.x.key("alt", *(["Right"] * MENU_BAR.index(caption)), "Return")

    def print_menu(self, caption):
        self.focus()
        self.x.key("alt", *(["Right"] * MENU_BAR.index("Print")), "Return",
                   *(["Down"] * PRINT_MENU.index(caption)), "Return")

    def click_run1(self):
        """Clicks Run1, the first item of the menu bar above the drawing
        area, with the mouse."""
        x, y, _w, _h = self.x.geometry(self.window)
        left, top, _width, _height = self.area
        self.x.click(x + left + 12, y + top - 8)

    def open_box(self, opener, title, count=1):
        """Opens a box with opener and waits for it; one retry when the
        box did not come, as keys typed while the window was not yet
        ready for them are lost."""
        for attempt in (1, 2):
            opener()
            try:
                return self.x.wait_window(title, WAIT_S / 2 if attempt == 1 else WAIT_S, count)
            except WaitTimeout:
                if attempt == 2:
                    raise
                log("  no window %r yet; the keys again" % title)
                self.x.key("Escape", "Escape")

    def run_layout(self, caption="Run1", holes=RUN1_HOLES):
        """Runs a layout and waits until its dots are drawn."""
        for attempt in (1, 2):
            if caption == "Run1" and attempt == 1:
                self.click_run1()
            else:
                self.menu(caption)
            try:
                return wait_for("%d red dots after %s" % (holes, caption),
                                lambda: (lambda d: d if len(d[1]) == holes else None)(self.dots()),
                                WAIT_S / 2)
            except WaitTimeout:
                if attempt == 2:
                    raise

    # ---- boxes -------------------------------------------------------------

    def boxes(self):
        return self.x.windows(APP_TITLE)

    def message(self, box):
        """Title, text and buttons of a message box, from the clipboard:
        Ctrl+C on a box puts them there (a Windows feature)."""
        if not self.under_wine:
            raise Failure("message boxes are read only under Wine")
        for attempt in (1, 2, 3):
            self.session.clipboard("--empty")
            self.x.point_at(box)
            self.x.key("ctrl+c")
            try:
                return wait_for("the box's text on the clipboard", self.read_box_text, 5)
            except WaitTimeout:
                if attempt == 3:
                    raise

    def read_box_text(self):
        code, text = self.session.clipboard()
        if code != 0:
            return None
        parts = text.replace("\r\n", "\n").split("---------------------------\n")
        # "", title, text, buttons, "" (and the details if any).
        if len(parts) < 5:
            return None
        return {"title": parts[1].rstrip("\n"), "text": parts[2].rstrip("\n"),
                "buttons": [b for b in parts[3].rstrip("\n").split("   ") if b]}

    def wait_message(self, what):
        box = self.x.wait_window(APP_TITLE, WAIT_S)
        return box, self.message(box)

    def close_box(self, box, key="Return"):
        self.x.point_at(box)
        self.x.key(key)
        self.x.wait_gone(APP_TITLE, WAIT_S)

    def enter_value(self, caption, text):
        box = self.open_box(lambda: self.menu(caption), APP_TITLE)
        self.x.point_at(box)
        self.x.type(text)
        self.x.key("Return")
        self.x.wait_gone(APP_TITLE, WAIT_S)

    # ---- the save dialog ---------------------------------------------------

    def save_nc(self, path, overwrite=False):
        """Make NC, then the path typed into the save dialog and Enter; Yes
        when the dialog asks to replace an existing file."""
        dialog = self.open_box(lambda: self.menu("Make NC"), SAVE_TITLE)
        self.x.point_at(dialog)
        self.x.type(windows_path(path) if self.under_wine else str(path))
        self.x.key("Return")
        deadline = time.monotonic() + WAIT_S
        asked = False
        pressed_again = False
        gone_since = None
        while True:
            shown = self.x.windows(SAVE_TITLE)
            if not shown:
                # Gone for good, not between the question and the dialog.
                gone_since = gone_since or time.monotonic()
                if time.monotonic() - gone_since >= 0.3:
                    break
                time.sleep(0.05)
                continue
            gone_since = None
            if len(shown) >= 2 and not asked:
                # "... already exists. Do you want to replace it?" (No is
                # the default).
                if not overwrite:
                    raise Failure("the save dialog asks to replace %s" % path)
                self.x.point_at(shown[-1])
                self.x.key("alt+y")
                asked = True
            elif len(shown) == 1 and not pressed_again and time.monotonic() > deadline - WAIT_S / 2:
                # A completion list over the name field may take the first Enter.
                log("  the save dialog is still open; Enter again")
                self.x.point_at(shown[0])
                self.x.key("Return")
                pressed_again = True
            if time.monotonic() > deadline:
                raise Failure("the save dialog did not close")
            time.sleep(0.1)
        if overwrite and not asked:
            raise Failure("the save dialog did not ask to replace %s" % path)

    def close_stray_windows(self):
        """After a failed step: Escape on every box still open, so that the
        next step starts from the main window."""
        for _attempt in range(3):
            open_boxes = [w for title in (APP_TITLE, SAVE_TITLE, SETUP_TITLE)
                          for w in self.x.windows(title)]
            if not open_boxes:
                return
            for box in open_boxes:
                try:
                    self.x.point_at(box)
                    self.x.key("Escape")
                except AssertionError:
                    pass  # gone meanwhile
            time.sleep(0.5)

    # ---- the setup form ----------------------------------------------------

    def choose_pdf_file(self, path):
        """Printer Setup: the PDF file entry (last in the printer list), the
        path typed into its field, OK."""
        form = self.open_box(lambda: self.print_menu("Printer Setup"), SETUP_TITLE)
        self.x.point_at(form)
        self.x.key("alt+p", "End", "alt+f", "ctrl+a")
        self.x.type(windows_path(path) if self.under_wine else str(path))
        self.x.key("Return")
        self.x.wait_gone(SETUP_TITLE, WAIT_S)

    def choose_first_printer(self):
        form = self.open_box(lambda: self.print_menu("Printer Setup"), SETUP_TITLE)
        self.x.point_at(form)
        self.x.key("alt+p", "Home", "Return")
        self.x.wait_gone(SETUP_TITLE, WAIT_S)

    def print_template(self):
        self.print_menu("Print")


# ---------------------------------------------------------------------------
# The cases.
# ---------------------------------------------------------------------------

def extent(pixels):
    """Width and height in pixels of a dot."""
    xs = [x for x, _ in pixels]
    ys = [y for _, y in pixels]
    return max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def disc_problems(got, want, tolerance_pt, what):
    """Discs (centre x, centre y, half width, half height, fill) compared
    one by one in drawing order; the largest difference in points."""
    problems = []
    if len(got) != len(want):
        problems.append("%s: %d discs, %d expected" % (what, len(got), len(want)))
    largest = 0.0
    for i, (g, w) in enumerate(zip(got, want)):
        error = max(abs(g[k] - w[k]) for k in range(4))
        largest = max(largest, error)
        if error > tolerance_pt and len(problems) < 12:
            problems.append("%s: disc %d at (%.3f, %.3f) pt, radius %.3f x %.3f; expected "
                            "(%.3f, %.3f), %.3f x %.3f" % (what, i, *g[:4], *w[:4]))
        if g[4] != "rgb(0%,0%,0%)" and len(problems) < 12:
            problems.append("%s: disc %d is filled with %s" % (what, i, g[4]))
    return problems, largest


def make_cases(session):
    golden_path = os.path.join(session.source_dir, "tests", "golden", "run1.cnc")
    with open(golden_path, "rb") as f:
        golden = f.read()
    golden_holes = pdf_template.nc_holes(golden_path)

    class WineCase(unittest.TestCase):
        def setUp(self):
            self.started = time.monotonic()
            self.workdir = tempfile.mkdtemp(prefix=self.id().split(".")[-1] + "-",
                                            dir=session.scratch)
            os.chmod(self.workdir, 0o755)
            self.program = session.start_windows_program(self.workdir)
            self.addCleanup(self.program.end)
            log("  the window came %.1f s after the start" % self.program.start_time)

        def tearDown(self):
            log("  case time %.1f s" % (time.monotonic() - self.started))

        def expect_no_box(self):
            # A box would come at once after the action it answers.
            time.sleep(0.3)
            self.assertEqual(self.program.boxes(), [], "a box is open")

        def test_run1_draws_the_native_dots(self):
            native = session.native_reference()
            picture, dots = self.program.run_layout("Run1")
            area = self.program.area
            session.results["wine area"] = area
            session.results["native area"] = native["area"]
            # The picture without the pointer's highlight on Run1.
            picture = self.program.still_picture()
            if session.picture_path:
                picture.write_png(session.picture_path)
            picture.write_png(os.path.join(self.workdir, "run1-wine.png"))
            self.assertEqual(len(dots), RUN1_HOLES)
            native_dots = native["dots"]
            if area[2:] == native["area"][2:]:
                # The same size: the same pixels.
                self.assertEqual(sorted(p for _, g in dots for p in g),
                                 sorted(p for _, g in native_dots for p in g),
                                 "the red pixels of the drawing area")
                session.results["dots"] = "the same pixels in a drawing area of the native size"
                return
            # Why the area differs: the window's frame as Windows has it and
            # the menu bar's height.
            frame = session.window_frame(WINDOW_TITLE)
            session.results["window"] = (
                "outer %d x %d at (%d, %d) (the program asks for 590 x 495), client %d x %d at "
                "(%d, %d); menu bar %d px high (native %d)"
                % (frame["outer"][2], frame["outer"][3], frame["outer"][0], frame["outer"][1],
                   frame["client"][2], frame["client"][3], frame["client"][0],
                   frame["client"][1], area[1], native["area"][1]))
            sx, sy = area[2] / native["area"][2], area[3] / native["area"][3]
            largest = 0.0
            unmatched = []
            for (cx, cy), group in native_dots:
                want = (cx * sx, cy * sy)
                nearest = min(dots, key=lambda d: (d[0][0] - want[0]) ** 2
                              + (d[0][1] - want[1]) ** 2)
                error = max(abs(nearest[0][0] - want[0]), abs(nearest[0][1] - want[1]))
                largest = max(largest, error)
                if error > 1:
                    unmatched.append("native dot at (%.1f, %.1f) -> (%.1f, %.1f), nearest "
                                     "(%.1f, %.1f)" % (cx, cy, *want, *nearest[0]))
            session.results["dots"] = (
                "the native pattern scaled by %.4f x %.4f to a drawing area of %d x %d "
                "(native %d x %d); largest offset %.2f px"
                % (sx, sy, area[2], area[3], native["area"][2], native["area"][3], largest))
            self.assertEqual(unmatched, [])
            # The same pen: where a dot falls between pixels decides whether
            # it covers one pixel more across or down.
            native_sizes = {d for _, g in native_dots for d in extent(g)}
            sizes = {d for _, g in dots for d in extent(g)}
            self.assertTrue(min(native_sizes) <= min(sizes) and max(sizes) <= max(native_sizes),
                            "dots %s pixels wide or high, native ones %s"
                            % (sorted(sizes), sorted(native_sizes)))

        def test_make_nc_writes_the_golden_program(self):
            self.program.run_layout("Run1")
            out = os.path.join(self.workdir, "out")
            os.makedirs(out)
            path = os.path.join(out, "run1.cnc")
            self.program.save_nc(path)
            wait_for("the NC file", lambda: os.path.exists(path)
                     and os.path.getsize(path) >= len(golden), WAIT_S)
            self.expect_no_box()
            with open(path, "rb") as f:
                self.assertEqual(f.read(), golden, "the NC file against %s" % golden_path)
            self.assertEqual(os.listdir(out), ["run1.cnc"], "files left beside it")

        def test_print_to_a_pdf_file_matches_native(self):
            native = session.native_reference()
            path = os.path.join(self.workdir, "template.pdf")
            self.program.choose_pdf_file(path)
            self.program.run_layout("Run1")
            self.program.print_template()
            wait_for("the PDF file", lambda: pdf_complete(path), WAIT_S)
            self.expect_no_box()
            pages, size, shapes = pdf_template.read_pdf(path)
            n_pages, n_size, n_shapes = pdf_template.read_pdf(native["pdf"])
            self.assertEqual(pages, n_pages, "pages")
            self.assertAlmostEqual(size[0], n_size[0], delta=0.01, msg="page width")
            self.assertAlmostEqual(size[1], n_size[1], delta=0.01, msg="page height")
            problems, largest = disc_problems(shapes, n_shapes, PDF_TOLERANCE_IN * 72, path)
            session.results["pdf file"] = "%d discs, largest difference %.6f in" % (
                len(shapes), largest / 72)
            self.assertEqual(problems, [])
            self.assertEqual(len(shapes), RUN1_HOLES)

        def test_print_on_the_spooler_queue(self):
            # The scheduler's only queue is the first printer Wine shows.
            self.program.choose_first_printer()
            self.program.run_layout("Run1")
            spooler = session.spooler
            before = spooler.jobs("completed", FILE_QUEUE)
            spooler.empty_file_output()
            self.program.print_template()
            wait_for("the job on %s to complete" % FILE_QUEUE,
                     lambda: not spooler.unfinished()
                     and len(spooler.jobs("completed", FILE_QUEUE)) > len(before), 60)
            self.expect_no_box()
            path = os.path.join(self.workdir, "queue.pdf")
            shutil.move(spooler.file_output, path)
            pages, size, shapes = pdf_template.read_pdf(path)
            ppd = spooler.ppd
            paper = ppd.default
            self.assertEqual(pages, 1)
            self.assertAlmostEqual(size[0], ppd.paper[paper][0], delta=0.5)
            self.assertAlmostEqual(size[1], ppd.paper[paper][1], delta=0.5)
            left, top, _right, _bottom = ppd.margins(paper)
            caps = session.printer_caps(FILE_QUEUE)
            dpi = caps["dpi"][0]
            # The driver's printable corner is the queue's.
            self.assertEqual(caps["dpi"][0], caps["dpi"][1])
            self.assertAlmostEqual(caps["offset"][0] * 72 / dpi, left, delta=72 / dpi)
            self.assertAlmostEqual(caps["offset"][1] * 72 / dpi, top, delta=72 / dpi)
            want = [(cx, cy, r, r, "rgb(0%,0%,0%)") for cx, cy, r in pdf_template.expected_discs(
                golden_holes, 0.02, lambda x, y: (left + 72 * x, top + 72 * y))]
            # The driver draws on its grid of device pixels: every edge of a
            # disc may move by up to half a pixel.
            tolerance = 72 / dpi
            problems, largest = disc_problems(shapes, want, tolerance, path)
            session.results["spooler queue"] = (
                "%d discs on %s through Wine's driver at %d dpi, largest error %.4f in "
                "(%.2f device pixels)" % (len(shapes), paper, dpi, largest / 72,
                                          largest / 72 * dpi))
            if problems and len(shapes) == len(want):
                # Say whether the whole template moved, and how well it is
                # drawn apart from that.
                n = len(shapes)
                dx = sum(g[0] - w[0] for g, w in zip(shapes, want)) / n
                dy = sum(g[1] - w[1] for g, w in zip(shapes, want)) / n
                moved = [(g[0] - dx, g[1] - dy) + tuple(g[2:]) for g in shapes]
                _p, residual = disc_problems(moved, want, tolerance, path)
                problems.insert(0, "the template lies (%.3f, %.3f) pt from its place (the "
                                "printable margins are %.3f, %.3f pt); moved back, its largest "
                                "error is %.4f in" % (dx, dy, left, top, residual / 72))
                session.results["spooler queue"] += "; " + problems[0]
            self.assertEqual(problems, [])

        def test_a_tiled_template_after_the_question(self):
            path = os.path.join(self.workdir, "sheets.pdf")
            self.program.choose_pdf_file(path)
            self.program.enter_value("Radius", "6")
            self.program.run_layout("Run1")
            nc = os.path.join(self.workdir, "radius6.cnc")
            self.program.save_nc(nc)
            wait_for("the NC file", lambda: os.path.exists(nc), WAIT_S)
            holes = pdf_template.nc_holes(nc)
            self.assertEqual(len(holes), RUN1_HOLES)
            self.program.print_template()
            box, message = self.program.wait_message("the question before several pages")
            session.results["tiled question"] = message["text"].replace("\n", " ")
            self.assertEqual(message["title"], APP_TITLE)
            self.assertIn("It prints on 4 pages, 2 across and 2 down", message["text"])
            self.assertIn(pdf_template.PDF_ACTUAL_SIZE, message["text"])
            self.assertEqual(message["buttons"], ["Print 4 Pages", "Cancel"])
            self.assertFalse(os.path.exists(path), "printed before the answer")
            # Enter: the default button prints.
            self.program.close_box(box)
            wait_for("the PDF file", lambda: pdf_complete(path), WAIT_S)
            pages, size, _shapes = pdf_template.read_pdf(path)
            # The file keeps the margins of Wine's default printer, the
            # scheduler's queue, where they are wider than a quarter inch.
            frame = pdf_template.PdfFileFrame(session.spooler.ppd, "Letter")
            self.assertAlmostEqual(size[0], frame.sheet[0], delta=0.5)
            self.assertAlmostEqual(size[1], frame.sheet[1], delta=0.5)
            sheets = pdf_template.read_sheets(path, frame)
            self.assertEqual(len(sheets), 4)
            problems = pdf_template.check_sheets(sheets, holes, 0.02, frame)
            self.assertEqual(problems, [])
            session.results["tiled"] = "%d pages of %.0f x %.0f pt, %d discs in all" % (
                pages, size[0], size[1], sum(len(s["discs"]) for s in sheets))

        def test_make_nc_failures_keep_the_old_file(self):
            self.program.run_layout("Run1")
            old = b"(the program the machine runs now)\r\nM30\r\n"
            hold_file = session.helpers["hold_file"]

            def held_open(path):
                holder = session.hold(hold_file, path)
                return holder.stop

            def read_only(path):
                session.wine.run_logged("attrib", [session.wine.wine, "attrib", "+r",
                                                   windows_path(path)])
                if os.stat(path).st_mode & 0o222:
                    raise Failure("attrib +r left %s writable" % path)
                return lambda: session.wine.run_logged(
                    "attrib", [session.wine.wine, "attrib", "-r", windows_path(path)])

            def folder_without_write_access(path):
                folder = os.path.dirname(path)
                os.chmod(folder, 0o555)
                return lambda: os.chmod(folder, 0o755)

            for what, arrange in (("held open without sharing", held_open),
                                  ("read-only", read_only),
                                  ("in a folder without write access",
                                   folder_without_write_access)):
                with self.subTest(what):
                    log("  %s, %.1f s into the case" % (what, time.monotonic() - self.started))
                    folder = tempfile.mkdtemp(prefix="fault-", dir=self.workdir)
                    os.chmod(folder, 0o755)
                    path = os.path.join(folder, "run1.cnc")
                    with open(path, "wb") as f:
                        f.write(old)
                    undo = arrange(path)
                    try:
                        self.program.save_nc(path, overwrite=True)
                        box, message = self.program.wait_message("the message on %s" % what)
                        self.program.close_box(box)
                    except AssertionError:
                        self.program.close_stray_windows()
                        raise
                    finally:
                        undo()
                    shown = windows_path(path)
                    self.assertEqual(message["title"], APP_TITLE)
                    self.assertEqual(message["buttons"], ["OK"])
                    self.assertTrue(message["text"].startswith(
                        "The NC program could not be written to %s (" % shown),
                        message["text"])
                    self.assertTrue(message["text"].endswith(").\nNo file was changed."),
                                    message["text"])
                    # Not in Qt's own form either, inside the system's reason.
                    self.assertNotIn(shown.replace("\\", "/"), message["text"])
                    session.results["message, " + what] = message["text"].replace("\n", " ")
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), old, "the old file")
                    self.assertEqual(os.listdir(folder), ["run1.cnc"], "files left beside it")

            log("  a long path, %.1f s into the case" % (time.monotonic() - self.started))
            # A path longer than Windows' 260 characters: written whole, or
            # refused with a message.
            folder = self.workdir
            while len(windows_path(os.path.join(folder, "run1.cnc"))) <= 300:
                folder = os.path.join(folder, "a-folder-with-a-long-name-" + "x" * 24)
            os.makedirs(folder)
            path = os.path.join(folder, "run1.cnc")
            self.program.save_nc(path)
            outcome = wait_for("the long path's file or a message", lambda: (
                "written" if os.path.exists(path) and os.path.getsize(path) >= len(golden)
                else "refused" if self.program.boxes() else None), WAIT_S)
            length = len(windows_path(path))
            if outcome == "written":
                self.expect_no_box()
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), golden)
                session.results["long path"] = "%d characters: written whole" % length
            else:
                box, message = self.program.wait_message("the message on the long path")
                self.program.close_box(box)
                self.assertIn("could not be written", message["text"])
                self.assertFalse(os.path.exists(path), "a part written")
                session.results["long path"] = "%d characters: refused: %s" % (
                    length, message["text"].replace("\n", " "))
            self.assertEqual(os.listdir(folder), ["run1.cnc"] if outcome == "written" else [])

    return [WineCase]


class Holder:
    """hold_file.exe running under Wine, holding a file until stopped."""

    def __init__(self, session, exe, path):
        self.session = session
        self.process = subprocess.Popen(session.wine.command(exe, windows_path(path)),
                                        env=session.wine.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        start_new_session=True)
        session.holders.append(self)
        line = read_line(self.process.stdout, WAIT_S)
        if line.strip() != b"holding":
            self.stop()
            raise Failure("hold_file.exe did not hold %s: %r %s" % (
                path, line, self.process.stderr.read().decode(errors="replace")))

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write(b"stop\n")
                self.process.stdin.close()
                self.process.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                try:
                    os.killpg(self.process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.process.wait(timeout=10)
        if self in self.session.holders:
            self.session.holders.remove(self)


def read_line(stream, timeout):
    import select
    line = b""
    deadline = time.monotonic() + timeout
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            break
        chunk = os.read(stream.fileno(), 64)
        if not chunk:
            break
        line += chunk
    return line


def pdf_complete(path):
    try:
        with open(path, "rb") as f:
            f.seek(-1024, os.SEEK_END)
            return b"%%EOF" in f.read()
    except OSError:
        return False


# ---------------------------------------------------------------------------
# The session: display, scheduler, Wine, the native reference.
# ---------------------------------------------------------------------------

class Session:
    def __init__(self, args, scratch):
        self.args = args
        self.scratch = scratch
        self.source_dir = args.source_dir
        self.native = args.native
        self.picture_path = args.picture
        self.programs = []
        self.holders = []
        self.results = {}
        self.display = None
        self.spooler = None
        self.wine = None
        self.x = None
        self.exe = None
        self.helpers = None
        self._native = None

    def start(self):
        from virtual_display import VirtualDisplay
        started = time.monotonic()
        self.exe = unpack(self.args.zip, os.path.join(self.scratch, "unpacked"))
        log("unpacked %s: %s" % (self.args.zip, self.exe))
        self.helpers = build_helpers(self.scratch)
        self.display = VirtualDisplay(self.scratch)
        self.display.start()
        self.x = XInput(dict(os.environ, **self.display.env()))
        self.spooler = private_spooler.Spooler(os.path.join(self.scratch, "cups"))
        os.makedirs(self.spooler.folder)
        os.chmod(self.spooler.folder, 0o755)
        self.spooler.start(tool_run.find_tool("cupsd"))
        self.add_file_queue()
        wine_folder = self.args.wine_folder or os.path.join(self.scratch, "wine")
        os.makedirs(wine_folder, exist_ok=True)
        self.wine = Wine(os.path.abspath(wine_folder), self.display.env(), self.spooler.socket,
                         self.scratch)
        self.wine.start()
        log("display, scheduler and Wine ready in %.1f s" % (time.monotonic() - started))
        # Before any Windows program: both have the same window title.
        started = time.monotonic()
        self.native_reference()
        log("the native reference taken in %.1f s" % (time.monotonic() - started))

    def add_file_queue(self):
        models = self.spooler.lp("lpinfo", "-m").splitlines()
        model = [line.split()[0] for line in models if line.endswith(" Generic PDF Printer")]
        if not model:
            raise Failure("lpinfo -m lists no Generic PDF Printer driver")
        self.spooler.file_output = os.path.join(self.spooler.out, "file-queue.pdf")
        self.spooler.lp("lpadmin", "-p", FILE_QUEUE, "-E", "-v",
                        "file://" + self.spooler.file_output, "-m", model[0])
        self.spooler.lp("lpadmin", "-d", FILE_QUEUE)
        ppd = os.path.join(self.spooler.folder, "ppd", FILE_QUEUE + ".ppd")
        self.spooler.ppd = private_spooler.Ppd(ppd)
        self.spooler.ppd.path = ppd

    def hold(self, exe, path):
        return Holder(self, exe, path)

    def stop(self):
        for holder in list(self.holders):
            try:
                holder.stop()
            except Exception as error:  # the rest must still be ended
                log("ending hold_file.exe: %s" % error)
        for program in self.programs:
            try:
                program.end()
            except Exception as error:  # the rest must still be ended
                log("ending a program: %s" % error)
        if self.wine is not None:
            self.wine.stop()
        if self.spooler is not None:
            self.spooler.stop()
        if self.display is not None:
            self.display.stop()

    def clipboard(self, *arguments):
        code, out, _err = self.wine.output_of(self.helpers["clipboard_text"], *arguments)
        return code, out.decode("utf-8", "replace")

    def printer_caps(self, printer):
        """What Wine's printer driver tells programs of the printer's page."""
        code, out, err = self.wine.output_of(self.helpers["printer_caps"], printer)
        if code != 0:
            raise Failure("printer_caps.exe %s: %d %s" % (printer, code, err[-500:]))
        words = out.decode().split()
        return {words[i]: (int(words[i + 1]), int(words[i + 2]))
                for i in range(0, len(words), 3)}

    def window_frame(self, title):
        """The outer and client rectangles of a window as Windows has them."""
        code, out, err = self.wine.output_of(self.helpers["window_frame"], title)
        if code != 0:
            raise Failure("window_frame.exe: %d %s" % (code, err[-500:]))
        words = out.decode().split()
        return {"outer": tuple(int(v) for v in words[1:5]),
                "client": tuple(int(v) for v in words[6:10])}

    def start_windows_program(self, workdir):
        return Program(self, self.wine.command(self.exe), self.wine.env, workdir, True)

    def native_reference(self):
        """The native program's window after Run1 and its template printed to
        a PDF file, on this display, once."""
        if self._native is not None:
            return self._native
        workdir = os.path.join(self.scratch, "native")
        home = os.path.join(workdir, "home")
        runtime = os.path.join(workdir, "runtime")
        for folder in (home, runtime):
            os.makedirs(folder)
        os.chmod(runtime, 0o700)
        env = self.spooler.env()
        for name in list(env):
            if name.startswith(("QT_", "WAYLAND", "DBUS", "AT_SPI", "XDG_", "SESSION_MANAGER")):
                env.pop(name)
        env.update(self.display.env())
        env.update({"HOME": home, "XDG_RUNTIME_DIR": runtime, "LC_ALL": "C.UTF-8",
                    "LANG": "C.UTF-8", "QT_QPA_PLATFORM": "xcb", "TMPDIR": workdir,
                    "FONTCONFIG_FILE": test_session.write_font_config(workdir)})
        program = Program(self, [self.native], env, workdir, False)
        try:
            picture, dots = program.run_layout("Run1")
            picture.write_png(os.path.join(workdir, "run1-native.png"))
            pdf = os.path.join(workdir, "template.pdf")
            program.choose_pdf_file(pdf)
            program.print_template()
            wait_for("the native PDF file", lambda: pdf_complete(pdf), WAIT_S)
        finally:
            program.end()
        if len(dots) != RUN1_HOLES:
            raise Failure("the native program drew %d dots" % len(dots))
        self._native = {"area": program.area, "dots": dots, "pdf": pdf}
        return self._native


def missing_tools():
    needed = ["Xvfb", "xauth", "xdotool", "xwd", MINGW_CC, "pdftocairo", "pdfinfo", "pdftotext",
              "lpadmin", "lpinfo", "lpstat"]
    missing = [tool for tool in needed if tool_run.find_tool(tool) is None]
    if tool_run.find_tool("cupsd") is None:
        missing.append("cupsd")
    if os.geteuid() == 0 and shutil.which("setpriv") is None:
        missing.append("setpriv")
    return missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("zip")
    parser.add_argument("native")
    parser.add_argument("--source-dir", default=str(HERE.parents[1]))
    parser.add_argument("--wine-folder")
    parser.add_argument("--picture")
    parser.add_argument("--only", help="run only the cases whose names hold this text")
    args = parser.parse_args()
    args.zip = os.path.abspath(args.zip)
    args.native = os.path.abspath(args.native)
    if args.picture:
        args.picture = os.path.abspath(args.picture)

    try:
        wine_env.find()
    except wine_env.Missing as missing:
        log("SKIP: %s" % missing)
        return SKIP
    missing = missing_tools()
    if missing:
        log("SKIP: missing tools: " + ", ".join(missing))
        return SKIP
    for path, what in ((args.zip, "the zip"), (args.native, "the native program")):
        if not os.path.isfile(path):
            log("FAIL: %s %s is not there" % (what, path))
            return 1

    scratch = tempfile.mkdtemp(prefix="holelayout-wine-e2e-")
    # The scheduler's filters run as lp and must reach the folders inside.
    os.chmod(scratch, 0o755)
    log("scratch folder: " + scratch)
    session = Session(args, scratch)

    def on_signal(number, _frame):
        raise Abandoned("ended by signal %d" % number, 128 + number)

    def on_alarm(_number, _frame):
        raise Abandoned("the run did not end within %d s" % RUN_LIMIT_S, 1)

    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, on_signal)
    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(RUN_LIMIT_S)
    started = time.monotonic()
    code = 1
    try:
        session.start()
        suite = unittest.TestSuite()
        for case in make_cases(session):
            for test in unittest.defaultTestLoader.loadTestsFromTestCase(case):
                if not args.only or args.only in test.id():
                    suite.addTest(test)
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
        code = 0 if result.wasSuccessful() else 1
    except (Failure, WaitTimeout, tool_run.Failure, OSError,
            subprocess.SubprocessError) as failure:
        log("FAIL: %s" % failure)
    except Abandoned as leaving:
        log("FAIL: %s" % leaving.reason)
        code = leaving.code
    finally:
        signal.alarm(0)
        # A second signal must not cut the clean-up short.
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(number, signal.SIG_IGN)
        session.stop()
        for key, value in session.results.items():
            log("measured: %s: %s" % (key, value))
        log("whole run %.1f s" % (time.monotonic() - started))
        restore_permissions(scratch)
        if not args.wine_folder:
            # A prefix made for this run alone tells nothing afterwards; its
            # logs are in the scratch folder itself.
            shutil.rmtree(os.path.join(scratch, "wine"), ignore_errors=True)
        if code == 0:
            shutil.rmtree(scratch, ignore_errors=True)
        else:
            log("kept the scratch folder for inspection: " + scratch)
    return code


def restore_permissions(folder):
    """Folders made unwritable by a case get their write access back, so
    that the scratch folder can go."""
    for root, dirs, _files in os.walk(folder):
        for name in dirs:
            path = os.path.join(root, name)
            try:
                mode = os.lstat(path).st_mode
                if not mode & 0o200 and not os.path.islink(path):
                    os.chmod(path, mode | 0o700)
            except OSError:
                pass


if __name__ == "__main__":
    sys.exit(main())
