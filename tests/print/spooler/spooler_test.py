#!/usr/bin/python3
"""The real program printing through a real print spooler.

    spooler_test.py PROGRAM SOURCE_DIR

Starts a private CUPS scheduler whose configuration, spool, logs and socket
all live in one scratch folder, adds two queues to it:

  holelayout-file     the Generic PDF Printer driver writing to a file: URI
                      in the scratch folder (real unprintable margins, read
                      from its PPD), the system default of this scheduler;
  holelayout-cupspdf  the cups-pdf backend, which writes to ~/PDF of the job
                      owner (only when run as root: the backend is mode 0700
                      and a scheduler started by a normal user cannot run it,
                      so a normal user's run skips that part and says so);

then starts PROGRAM under a virtual X display with a session D-Bus and drives
its menu bar and dialogs through the accessibility bus (pyatspi), with a few
keys typed by xdotool. Every printed page is read back with pdftocairo and
each disc is measured against the hole table of the golden NC programs in
SOURCE_DIR/tests/golden: the NC file holds the three-decimal inch values the
template is drawn from, so disc i of Run1 lies at the printable corner plus
(4 + X, 5.5 + Y) inches of drilling line i. A template larger than the paper
is checked against the NC program the program itself writes for it: its
pages, read with pdftotext too, are laid where each says it goes, and the
sheets put together must be that template. The scheduler and its queues are
tests/support/private_spooler.py; the reading of the pages and the checks of
their discs, tests/support/pdf_template.py.

Exit code 0: passed; 77: skipped because cupsd is not installed; else failed.
The scheduler is stopped by its process id on every way out; the bus and the
program run in a process group of their own that is ended with it, and then
the virtual display (tests/support/virtual_display.py) is stopped. A failed
run keeps its scratch folder and says where it is.
"""

import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

# The shared helpers live in tests/support: the accessibility bus, the
# virtual display, the private scheduler and the reading of printed pages.
# The source tree gets no byte-code folder from them.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))

from pdf_template import (PDF_ACTUAL_SIZE, PDF_LEAST_MARGIN_PT, SHEET_TOLERANCE,  # noqa: E402
                          TOLERANCE_PT, PdfFileFrame, PrintableFrame, check_sheets,
                          compare_discs, expected_discs, golden_holes, nc_holes, read_pdf,
                          read_sheets)
from private_spooler import CUPS_PDF_QUEUE, FILE_QUEUE, Ppd, Spooler  # noqa: E402
from tool_run import Failure, find_tool, log, run  # noqa: E402
import test_session  # noqa: E402

SKIP = 77
WINDOW_TITLE = "Collander and Sprinkler Head Designs"
APP_NAME = "holelayout"
PRINTER_ERROR = "Printer Error, Check Printer"
SETUP_TITLE = "Printer Setup"
PDF_ENTRY = "PDF file"

OUTER_LIMIT_S = 240
WAIT_S = 30


def inches_shown(value):
    """Inches as the program's texts show them: to the hundredth, no
    trailing zeros."""
    return ("%.2f" % value).rstrip("0").rstrip(".")


def cups_pdf_folder():
    """Where cups-pdf puts the files of jobs of this user."""
    out = "${HOME}/PDF"
    try:
        with open("/etc/cups/cups-pdf.conf") as conf:
            for line in conf:
                match = re.match(r"\s*Out\s+(\S+)", line)
                if match:
                    out = match.group(1)
    except OSError:
        pass
    user = pwd.getpwuid(os.getuid())
    return out.replace("${HOME}", user.pw_dir).replace("${USER}", user.pw_name)


def folder_files(folder):
    """Each file of the folder with what tells a rewrite: inode, time, size."""
    files = {}
    if os.path.isdir(folder):
        for entry in os.scandir(folder):
            status = entry.stat(follow_symlinks=False)
            files[entry.name] = (status.st_ino, status.st_mtime_ns, status.st_size)
    return files


def written_since(folder, before):
    """The files of the folder made or rewritten since `before` was taken.

    cups-pdf names its file after the job's title, so a file left by an
    earlier run is rewritten in place rather than made anew."""
    return sorted(name for name, signature in folder_files(folder).items()
                  if before.get(name) != signature)


# ---------------------------------------------------------------------------
# Outer run: checks, scheduler, display and bus.
# ---------------------------------------------------------------------------

def skip(reason):
    log("SKIP: " + reason)
    sys.exit(SKIP)


def outer_main(program, source_dir):
    cupsd = find_tool("cupsd")
    if cupsd is None:
        skip("cupsd is not installed (Debian package cups)")
    missing = [tool for tool in ("lpadmin", "lpinfo", "lpstat", "cupsdisable", "cupsenable",
                                 "cupsreject", "cupsaccept", "Xvfb", "xauth", "dbus-run-session",
                                 "xdotool", "pdftocairo", "pdfinfo", "pdftotext")
               if find_tool(tool) is None]
    if missing:
        log("FAIL: missing tools: " + ", ".join(missing))
        return 1
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi  # noqa: F401
    except (ImportError, ValueError) as error:
        log("FAIL: pyatspi is not importable by %s (Debian package python3-pyatspi): %s"
            % (sys.executable, error))
        return 1
    if not os.access(program, os.X_OK):
        log("FAIL: the program %s is not there or not executable" % program)
        return 1
    from virtual_display import DisplayError, VirtualDisplay

    scratch = tempfile.mkdtemp(prefix="holelayout-spooler-")
    # The scheduler's filters run as lp and must reach the folders inside.
    os.chmod(scratch, 0o755)
    spooler = Spooler(os.path.join(scratch, "cups"))
    os.makedirs(spooler.folder)
    os.chmod(spooler.folder, 0o755)
    cups_pdf_out = cups_pdf_folder()
    cups_pdf_existed = os.path.isdir(cups_pdf_out)
    cups_pdf_before = folder_files(cups_pdf_out)
    display = VirtualDisplay(scratch)
    group = None
    code = 1

    def on_signal(number, _frame):
        raise SystemExit(128 + number)

    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, on_signal)
    try:
        spooler.start(cupsd)
        spooler.add_queues()
        home = os.path.join(scratch, "home")
        runtime = os.path.join(scratch, "runtime")
        for folder in (home, runtime, os.path.join(home, ".config"), os.path.join(home, ".cache")):
            os.makedirs(folder, exist_ok=True)
        os.chmod(runtime, 0o700)
        env = spooler.env()
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                     "AT_SPI_BUS_ADDRESS", "XAUTHORITY", "QT_QPA_PLATFORM",
                     "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "SESSION_MANAGER",
                     "LANGUAGE", "PRINTER", "LPDEST", "CUPS_USER"):
            env.pop(name, None)
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
            "LC_ALL": "C.UTF-8",
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "NO_AT_BRIDGE": "0",
            "HOLELAYOUT_SPOOLER_FOLDER": spooler.folder,
            "HOLELAYOUT_CUPS_PDF_OUT": cups_pdf_out,
            "HOLELAYOUT_CUPS_PDF_SKIPPED": spooler.cups_pdf_skipped,
        })
        display.start()
        env.update(display.env())
        command = ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                   "--inner", scratch, program, source_dir]
        group = subprocess.Popen(command, env=env, cwd=scratch, start_new_session=True)
        try:
            code = group.wait(timeout=OUTER_LIMIT_S)
        except subprocess.TimeoutExpired:
            log("FAIL: the run did not end within %d s" % OUTER_LIMIT_S)
            code = 1
    except (Failure, DisplayError) as failure:
        log("FAIL: %s" % failure)
        code = 1
    finally:
        # A second signal must not cut the clean-up short.
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(number, signal.SIG_IGN)
        if group is not None:
            try:
                os.killpg(group.pid, signal.SIGTERM)
                group.wait(timeout=5)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                pass
            try:
                os.killpg(group.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        display.stop()
        tail = spooler.log_tail() if code != 0 and spooler.process is not None else ""
        spooler.stop()
        if tail:
            log(tail)
        # Only the files the cups-pdf queue wrote in this run go.
        if os.path.isdir(cups_pdf_out):
            for name in written_since(cups_pdf_out, cups_pdf_before):
                os.remove(os.path.join(cups_pdf_out, name))
            if not cups_pdf_existed and not os.listdir(cups_pdf_out):
                os.rmdir(cups_pdf_out)
        # The desktop portal's document store, started on the program's
        # session bus, may leave its file system mounted in the runtime
        # folder for a moment after the bus has gone.
        test_session.unmount_left_in(scratch)
        if code == 0:
            shutil.rmtree(scratch, ignore_errors=True)
        else:
            log("kept the scratch folder for inspection: " + scratch)
    return code


# ---------------------------------------------------------------------------
# Inner run: inside the display and the bus.
# ---------------------------------------------------------------------------

def inner_main(scratch, program, source_dir):
    import unittest

    import atspi_driver
    from atspi_driver import (children, descendants, do_action, end_program, find_application,
                              find_menu_bar, find_window, fresh, has_state, name, press,
                              press_opening_modal, role, set_text, showing, text_of,
                              use_call_timeout, TEXT_FIELD)
    import pyatspi

    spooler = Spooler(os.environ["HOLELAYOUT_SPOOLER_FOLDER"])
    spooler.file_output = os.path.join(spooler.out, "file-queue.pdf")
    spooler.ppd = Ppd(os.path.join(spooler.folder, "ppd", FILE_QUEUE + ".ppd"))
    cups_pdf_out = os.environ["HOLELAYOUT_CUPS_PDF_OUT"]
    spooler.cups_pdf_skipped = os.environ["HOLELAYOUT_CUPS_PDF_SKIPPED"]
    golden = {name: golden_holes(source_dir, name + ".cnc") for name in ("run1", "run5")}
    use_call_timeout()

    def poll(what, probe):
        return atspi_driver.wait_for(what, probe, WAIT_S)

    def key(*keys):
        # Typed on the X keyboard: the focused window of the program gets it.
        run(["xdotool", "key", "--clearmodifiers", *keys])

    class SpoolerCase(unittest.TestCase):
        """Each case starts the program afresh from its start-up design."""

        spooler_socket = None  # a case may point the program elsewhere

        def setUp(self):
            self.workdir = tempfile.mkdtemp(prefix=self.id().split(".")[-1] + "-", dir=scratch)
            env = dict(os.environ)
            if self.spooler_socket is not None:
                env["CUPS_SERVER"] = self.spooler_socket
            self.log = open(os.path.join(self.workdir, "program.log"), "wb")
            self.process = subprocess.Popen([program], cwd=self.workdir, env=env,
                                            stdin=subprocess.DEVNULL, stdout=self.log,
                                            stderr=subprocess.STDOUT)
            self.addCleanup(self.stop_program)
            self.app = poll("the program on the accessibility bus", self.find_application)
            self.frame = poll("its window", lambda: find_window(self.app, WINDOW_TITLE))
            self.menu_bar = poll("its menu bar", lambda: find_menu_bar(self.frame))
            poll("the Print submenu", lambda: self.print_menu_item("Printer Setup"))
            self.printed = 0

        def stop_program(self):
            end_program(self.process)
            self.log.close()

        def find_application(self):
            return find_application(APP_NAME, self.process)

        # ---- the window ----------------------------------------------------

        def bar_item(self, caption):
            found = [c for c in children(self.menu_bar) if name(c) == caption]
            self.assertEqual(len(found), 1, "menu bar items named %r" % caption)
            return found[0]

        def print_menu_item(self, caption):
            popups = [c for c in children(self.bar_item("Print"))
                      if role(c) == pyatspi.ROLE_POPUP_MENU]
            if not popups:
                return None
            return next((c for c in children(popups[0])
                         if role(c) == pyatspi.ROLE_MENU_ITEM and name(c) == caption), None)

        def boxes(self):
            return [w for w in children(self.app)
                    if role(w) in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_FRAME,
                                   pyatspi.ROLE_WINDOW)
                    and name(w) != WINDOW_TITLE and showing(w)]

        def run_layout(self, caption):
            press(self.bar_item(caption))
            self.assertFalse(self.boxes(), "%s opened a box" % caption)

        def still_running(self):
            """The program answers the menu after the failure."""
            self.assertIsNone(self.process.poll(), "the program ended")
            self.run_layout("Run5")
            self.assertTrue(showing(self.frame))

        # ---- printing ------------------------------------------------------

        def press_print(self):
            press_opening_modal(self.print_menu_item("Print"))

        def print_on(self, queue, start=None):
            """Prints (with start, or Print from the menu), waits for the one
            new job to complete and returns it."""
            before = spooler.jobs("completed", queue)
            (start or self.press_print)()
            poll("the job on %s to complete" % queue,
                 lambda: not spooler.unfinished()
                 and len(spooler.jobs("completed", queue)) > len(before))
            self.assertFalse(self.boxes(), "a successful print opened a box")
            new = sorted(set(spooler.jobs("completed", queue)) - set(before))
            self.assertEqual(len(new), 1, "new jobs on %s: %s" % (queue, new))
            return new[0]

        def print_to_file_queue(self):
            """Prints on the file queue and returns the page it wrote."""
            spooler.empty_file_output()
            self.print_on(FILE_QUEUE)
            self.printed += 1
            kept = os.path.join(self.workdir, "page-%d.pdf" % self.printed)
            shutil.move(spooler.file_output, kept)
            return kept

        def expect_printer_error(self):
            """Print says "Printer Error, Check Printer" and sends nothing."""
            all_jobs = {q: spooler.jobs("all", q) for q in spooler.queues()}
            self.press_print()
            box = poll("the box %r" % PRINTER_ERROR, lambda: next(
                (b for b in self.boxes()
                 if any(name(c) == PRINTER_ERROR for c in descendants(b))), None))
            self.assertEqual(name(box), APP_NAME, "the box's title")
            buttons = [c for c in descendants(box) if role(c) == pyatspi.ROLE_PUSH_BUTTON]
            self.assertEqual([name(b) for b in buttons], ["OK"])
            press(buttons[0])
            poll("the box to close", lambda: not self.boxes())
            self.assertEqual({q: spooler.jobs("all", q) for q in all_jobs}, all_jobs,
                             "a failed print sent a job")
            self.still_running()

        def measure(self, path, holes, paper, orientation="portrait"):
            """Every disc of the page where the golden holes put it."""
            pages, size, shapes = read_pdf(path)
            self.assertEqual(pages, 1, "pages of %s" % path)
            if paper is None:
                # A PDF file printed by the program itself with no printer
                # about: the least margin on every side.
                width, height = 612.0, 792.0
                to_page = lambda x, y: (PDF_LEAST_MARGIN_PT + 72 * x,  # noqa: E731
                                        PDF_LEAST_MARGIN_PT + 72 * y)
            else:
                width, height = spooler.ppd.paper[paper]
                left, top, _right, bottom = spooler.ppd.margins(paper)
                if orientation == "portrait":
                    to_page = lambda x, y: (left + 72 * x, top + 72 * y)  # noqa: E731
                else:
                    # The sideways page lies turned a quarter counter-clockwise
                    # on the sheet: its top-left printable corner is the
                    # sheet's bottom-left one, its x runs up the sheet.
                    self.assertEqual(spooler.ppd.landscape, "Plus90")
                    to_page = lambda x, y: (left + 72 * y, height - bottom - 72 * x)  # noqa
            self.assertAlmostEqual(size[0], width, delta=0.5, msg="page width of " + path)
            self.assertAlmostEqual(size[1], height, delta=0.5, msg="page height of " + path)
            compare_discs(shapes, expected_discs(holes, 0.02, to_page), path)

        # ---- the setup form ------------------------------------------------

        def open_setup(self):
            press_opening_modal(self.print_menu_item("Printer Setup"))
            return poll("the setup form", lambda: next(
                (b for b in self.boxes() if name(b) == SETUP_TITLE), None))

        def combo(self, form, description):
            found = [c for c in descendants(form)
                     if role(c) == pyatspi.ROLE_COMBO_BOX and (c.description or "") == description]
            self.assertEqual(len(found), 1, "combo box %r" % description)
            return found[0]

        def combo_items(self, combo):
            return [name(item) for item in descendants(combo)
                    if role(item) == pyatspi.ROLE_LIST_ITEM]

        def choose(self, form, description, mnemonic, wanted):
            """Picks an entry of a list box with the keyboard, as a user would:
            the label's mnemonic, Home, then Down to the entry."""
            combo = self.combo(form, description)
            items = self.combo_items(combo)
            self.assertIn(wanted, items)
            key("alt+" + mnemonic)
            poll("the list box %r to take the focus" % description,
                 lambda: has_state(fresh(combo), pyatspi.STATE_FOCUSED))
            key("Home", *(["Down"] * items.index(wanted)))
            poll("the list box %r to show %r" % (description, wanted),
                 lambda: name(combo) == wanted)

        def choose_printer(self, form, wanted):
            self.choose(form, "Where the template is printed", "p", wanted)

        def choose_paper(self, form, wanted):
            self.choose(form, "The paper the template is printed on", "a", wanted)

        def button(self, form, caption):
            found = [c for c in descendants(form)
                     if role(c) in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_RADIO_BUTTON)
                     and name(c) == caption]
            self.assertEqual(len(found), 1, "button %r" % caption)
            return found[0]

        def close_setup(self, form, caption):
            press(self.button(form, caption))
            poll("the setup form to close", lambda: not self.boxes())

        # ---- entries, the drilling program and the print question ----------

        def enter_value(self, item, prompt, entry):
            """Enters a value through the input box of a menu item."""
            press_opening_modal(item)
            box = poll("the input box %r" % prompt, lambda: next(
                (b for b in self.boxes() if any(name(c) == prompt for c in descendants(b))),
                None))
            field = poll("the entry field", lambda: next(
                (c for c in descendants(box) if role(c) in TEXT_FIELD), None))
            set_text(field, entry)
            poll("the entry field to read %r" % entry, lambda: text_of(fresh(field)) == entry)
            press(self.button(box, "OK"))
            poll("the input box to close", lambda: not self.boxes())

        def set_radius(self, entry):
            self.enter_value(self.bar_item("Radius"), "Enter Machined Radius of Circle", entry)

        def set_hole_size(self, entry):
            item = next(c for c in children(next(
                c for c in children(self.bar_item("Print")) if role(c) == pyatspi.ROLE_POPUP_MENU))
                if name(c).startswith("Hole size="))
            self.enter_value(item, "Enter Hole Size", entry)

        def drilling_holes(self):
            """Writes the NC program of the last run through the save dialog
            and reads its holes: the template's discs lie where they say."""
            path = os.path.join(self.workdir, "design-%d.cnc" % len(os.listdir(self.workdir)))
            press_opening_modal(self.bar_item("Make NC"))
            dialog = poll("the save dialog", lambda: next(
                (b for b in self.boxes() if any(name(c) == "File name:" and role(c) in TEXT_FIELD
                                                for c in descendants(b))), None))
            field = next(c for c in descendants(dialog)
                         if role(c) in TEXT_FIELD and name(c) == "File name:")
            set_text(field, path)
            poll("the file name field to read the path", lambda: text_of(fresh(field)) == path)
            save = self.button(dialog, "Save")
            poll("the Save button to become enabled",
                 lambda: has_state(fresh(save), pyatspi.STATE_ENABLED))
            press(save)
            poll("the NC program %s" % path, lambda: os.path.exists(path))
            poll("the save dialog to close", lambda: not self.boxes())
            return nc_holes(path)

        def print_question(self):
            """Presses Print and waits for the question asked before a
            template goes on several pages: (box, its text, its buttons)."""
            self.press_print()
            box = poll("the question before several pages", lambda: next(
                (b for b in self.boxes() if any(
                    role(c) == pyatspi.ROLE_PUSH_BUTTON and name(c).startswith("Print ")
                    for c in descendants(b))), None))
            self.assertEqual(name(box), APP_NAME, "the question's title")
            buttons = [c for c in descendants(box) if role(c) == pyatspi.ROLE_PUSH_BUTTON]
            text = next((name(c) for c in descendants(box)
                         if name(c).startswith("The template is")), "")
            return box, text, buttons

        def tiled_print(self, pages):
            """Prints a template on several pages on the file queue, after
            the question, and returns the document it wrote."""
            box, text, buttons = self.print_question()
            captions = [name(b) for b in buttons]
            self.assertEqual(captions, ["Print %d Pages" % pages, "Cancel"])
            self.assertIn("It prints on %d pages" % pages, text)
            spooler.empty_file_output()
            self.print_on(FILE_QUEUE, lambda: press_opening_modal(buttons[0]))
            self.printed += 1
            kept = os.path.join(self.workdir, "sheets-%d.pdf" % self.printed)
            shutil.move(spooler.file_output, kept)
            return kept, text

        def expect_sheets(self, path, holes, radius):
            frame = PrintableFrame(spooler.ppd, spooler.ppd.default)
            sheets = read_sheets(path, frame)
            problems = check_sheets(sheets, holes, radius, frame)
            if problems:
                self.fail("\n".join(problems[:20]))
            self.assertGreater(sum(len(s["discs"]) for s in sheets), 0, "no discs were read")
            return sheets

        def expect_centred_page(self, path, holes, frame):
            """One page: the template moved as a whole, with equal room on
            either side, inside the printable area."""
            pages, _size, shapes = read_pdf(path)
            self.assertEqual(pages, 1)
            discs = [frame.disc(shape) for shape in shapes]
            self.assertEqual(len(discs), len(holes), "discs on the page")
            # The centre hole, last in the table, gives the move.
            dx, dy = discs[-1][0] - 4 - holes[-1][0], discs[-1][1] - 5.5 - holes[-1][1]
            for i, ((x, y), disc) in enumerate(zip(holes, discs)):
                self.assertAlmostEqual(disc[0], 4 + x + dx, delta=SHEET_TOLERANCE, msg=i)
                self.assertAlmostEqual(disc[1], 5.5 + y + dy, delta=SHEET_TOLERANCE, msg=i)
                self.assertAlmostEqual(disc[2], 0.02, delta=SHEET_TOLERANCE, msg=i)
            left = min(d[0] - d[2] for d in discs)
            right = max(d[0] + d[2] for d in discs)
            top = min(d[1] - d[3] for d in discs)
            bottom = max(d[1] + d[3] for d in discs)
            self.assertGreaterEqual(left, 0)
            self.assertGreaterEqual(top, 0)
            self.assertAlmostEqual(left, frame.width - right, delta=SHEET_TOLERANCE)
            self.assertAlmostEqual(top, frame.height - bottom, delta=SHEET_TOLERANCE)

    class OnTheDefaultPrinter(SpoolerCase):
        def test_run1_and_run5_with_the_default_paper(self):
            # Before any run the table is empty: the page still comes out.
            self.measure(self.print_to_file_queue(), [], spooler.ppd.default)
            self.run_layout("Run1")
            self.measure(self.print_to_file_queue(), golden["run1"], spooler.ppd.default)
            self.run_layout("Run5")
            self.measure(self.print_to_file_queue(), golden["run5"], spooler.ppd.default)

    class ThroughTheSetupForm(SpoolerCase):
        def test_the_choice_applies_to_later_prints_and_cancel_keeps_it(self):
            form = self.open_setup()
            self.assertEqual(self.combo_items(self.combo(form, "Where the template is printed")),
                             spooler.queues() + [PDF_ENTRY])
            self.choose_printer(form, FILE_QUEUE)
            self.choose_paper(form, "A4")
            self.close_setup(form, "OK")
            self.run_layout("Run1")
            self.measure(self.print_to_file_queue(), golden["run1"], "A4")

            # Cancel: the next print is the same as before.
            form = self.open_setup()
            self.choose_printer(form, PDF_ENTRY if spooler.cups_pdf_skipped else CUPS_PDF_QUEUE)
            do_action(self.button(form, "Landscape"), "Toggle")
            self.close_setup(form, "Cancel")
            self.measure(self.print_to_file_queue(), golden["run1"], "A4")

            # Sideways on letter paper.
            form = self.open_setup()
            self.choose_paper(form, "Letter")
            do_action(self.button(form, "Landscape"), "Toggle")
            self.close_setup(form, "OK")
            self.measure(self.print_to_file_queue(), golden["run1"], "Letter", "landscape")

            # The cups-pdf queue: the job completes and its PDF holds the discs.
            if spooler.cups_pdf_skipped:
                log("SKIPPED PART: " + spooler.cups_pdf_skipped)
                return
            form = self.open_setup()
            self.choose_printer(form, CUPS_PDF_QUEUE)
            do_action(self.button(form, "Portrait"), "Toggle")
            self.close_setup(form, "OK")
            before = folder_files(cups_pdf_out)
            self.print_on(CUPS_PDF_QUEUE)
            made = written_since(cups_pdf_out, before)
            self.assertEqual(len(made), 1, "files cups-pdf made: %s" % made)
            pages, _size, shapes = read_pdf(os.path.join(cups_pdf_out, made[0]))
            self.assertEqual(pages, 1)
            discs = [s for s in shapes if s[4] == "rgb(0%,0%,0%)"]
            self.assertEqual(len(discs), len(golden["run1"]))
            # Its driver has margins of its own: measured from the centre
            # hole, drawn last, every disc lies where the table puts it, in
            # table order, neither scaled nor mirrored.
            xc, yc = golden["run1"][-1]
            centre = discs[-1]
            for i, ((x, y), disc) in enumerate(zip(golden["run1"], discs)):
                where = "cups-pdf disc %d" % i
                self.assertAlmostEqual(disc[0] - centre[0], 72 * (x - xc),
                                       delta=TOLERANCE_PT, msg=where)
                self.assertAlmostEqual(disc[1] - centre[1], 72 * (y - yc),
                                       delta=TOLERANCE_PT, msg=where)
                self.assertAlmostEqual(disc[2], 0.02 * 72, delta=TOLERANCE_PT, msg=where)
                self.assertAlmostEqual(disc[3], 0.02 * 72, delta=TOLERANCE_PT, msg=where)

    class FailingQueues(SpoolerCase):
        def test_a_disabled_queue(self):
            self.run_layout("Run1")
            spooler.lp("cupsdisable", FILE_QUEUE)
            try:
                self.expect_printer_error()
            finally:
                spooler.lp("cupsenable", FILE_QUEUE)
            # Once the queue works again, so does printing.
            self.run_layout("Run1")
            self.measure(self.print_to_file_queue(), golden["run1"], spooler.ppd.default)

        def test_a_queue_that_rejects_jobs(self):
            self.run_layout("Run1")
            spooler.lp("cupsreject", FILE_QUEUE)
            try:
                self.expect_printer_error()
            finally:
                spooler.lp("cupsaccept", FILE_QUEUE)
            self.run_layout("Run1")
            self.measure(self.print_to_file_queue(), golden["run1"], spooler.ppd.default)

    class WithoutASpooler(SpoolerCase):
        spooler_socket = os.path.join(scratch, "no-such-spooler.sock")

        def test_printer_error_then_a_pdf_file_through_the_setup_form(self):
            self.run_layout("Run1")
            self.expect_printer_error()

            form = self.open_setup()
            self.assertEqual(self.combo_items(self.combo(form, "Where the template is printed")),
                             [PDF_ENTRY])
            self.assertTrue(any(showing(c) and name(c).startswith("No printer is installed")
                                for c in descendants(form)), "the note on the missing printer")
            path = os.path.join(self.workdir, "template.pdf")
            field = next(c for c in descendants(form) if role(c) in TEXT_FIELD
                         and name(c) == PDF_ENTRY)
            set_text(field, path)
            poll("the path field to read the path", lambda: text_of(fresh(field)) == path)
            self.close_setup(form, "OK")
            self.run_layout("Run1")
            self.press_print()
            poll("the PDF file", lambda: os.path.exists(path))
            self.assertFalse(self.boxes(), "printing to a PDF file opened a box")
            self.measure(path, golden["run1"], None)

    class LargerThanThePaper(SpoolerCase):
        def test_radius_6_on_four_letter_pages_after_asking_and_cancel_sends_nothing(self):
            self.set_radius("6")
            self.run_layout("Run1")
            holes = self.drilling_holes()
            self.assertEqual(len(holes), len(golden["run1"]))

            all_jobs = {q: spooler.jobs("all", q) for q in spooler.queues()}
            box, text, buttons = self.print_question()
            self.assertEqual(text, "The template is 12.04 × 12.02 in, larger than Letter paper "
                             "in portrait (printable area 8 × 10 in).\n\nIt prints on 4 pages, "
                             "2 across and 2 down, that overlap by 0.5 in. Each page says where "
                             "it goes. Page 1 has a 1 in test square: measure it to check that "
                             "the printer did not scale the pages.")
            press(next(b for b in buttons if name(b) == "Cancel"))
            poll("the question to close", lambda: not self.boxes())
            self.assertEqual({q: spooler.jobs("all", q) for q in all_jobs}, all_jobs,
                             "Cancel sent a job")
            self.assertFalse(os.path.exists(spooler.file_output))

            path, _text = self.tiled_print(4)
            sheets = self.expect_sheets(path, holes, 0.02)
            self.assertEqual(len(sheets), 4)
            self.still_running()

        def test_a_mirrored_lattice_with_larger_holes_on_two_pages(self):
            self.set_radius("-4.5")
            self.set_hole_size("0.1")
            self.run_layout("Run5")
            holes = self.drilling_holes()
            self.assertEqual(len(holes), len(golden["run5"]))
            path, _text = self.tiled_print(2)
            self.expect_sheets(path, holes, 0.1)

        def test_a_full_table_on_twenty_pages(self):
            self.enter_value(self.bar_item("#tiers=10"), "Enter number of tiers", "50")
            self.set_radius("20")
            press_opening_modal(self.bar_item("Run1"))
            box = poll("the box on the full table", lambda: next(
                (b for b in self.boxes() if any(name(c).startswith("The hole table is full")
                                                for c in descendants(b))), None))
            press(self.button(box, "OK"))
            poll("the box to close", lambda: not self.boxes())
            holes = self.drilling_holes()
            self.assertEqual(len(holes), 5001)
            path, _text = self.tiled_print(20)
            self.expect_sheets(path, holes, 0.02)

        def test_past_the_page_limit_says_so_and_prints_nothing(self):
            self.set_radius("100")
            self.run_layout("Run1")
            all_jobs = {q: spooler.jobs("all", q) for q in spooler.queues()}
            self.press_print()
            message = ("The template is 200.06 × 199.66 in and would need 594 pages of Letter "
                       "paper in portrait (printable area 8 × 10 in); at most 100 pages are "
                       "printed.\nNothing was printed.")
            box = poll("the box on too many pages", lambda: next(
                (b for b in self.boxes() if any(name(c) == message for c in descendants(b))),
                None))
            self.assertEqual([name(b) for b in descendants(box)
                              if role(b) == pyatspi.ROLE_PUSH_BUTTON], ["OK"])
            press(self.button(box, "OK"))
            poll("the box to close", lambda: not self.boxes())
            self.assertEqual({q: spooler.jobs("all", q) for q in all_jobs}, all_jobs,
                             "a template past the page limit sent a job")
            self.still_running()

        def test_on_a4_and_in_landscape_a_smaller_template_is_centred(self):
            # 7.74 in across fits the 7.764 in of A4's printable area, though
            # not 4 in from its left edge.
            form = self.open_setup()
            self.choose_printer(form, FILE_QUEUE)
            self.choose_paper(form, "A4")
            self.close_setup(form, "OK")
            self.set_radius("3.85")
            self.run_layout("Run1")
            holes = self.drilling_holes()
            self.expect_centred_page(self.print_to_file_queue(), holes,
                                     PrintableFrame(spooler.ppd, "A4"))

            # 6.04 in across, but 8.52 in from the top of a sideways letter
            # sheet's 8 in.
            form = self.open_setup()
            self.choose_paper(form, "Letter")
            do_action(self.button(form, "Landscape"), "Toggle")
            self.close_setup(form, "OK")
            self.set_radius("3")
            self.run_layout("Run1")
            holes = self.drilling_holes()
            self.expect_centred_page(self.print_to_file_queue(), holes,
                                     PrintableFrame(spooler.ppd, "Letter", "landscape"))

    class ToAPdfFile(SpoolerCase):
        def test_radius_6_on_letter_pages_that_keep_clear_of_the_paper_edge(self):
            path = os.path.join(self.workdir, "sheets.pdf")
            form = self.open_setup()
            self.choose_printer(form, PDF_ENTRY)
            field = next(c for c in descendants(form) if role(c) in TEXT_FIELD
                         and name(c) == PDF_ENTRY)
            set_text(field, path)
            poll("the path field to read the path", lambda: text_of(fresh(field)) == path)
            # The papers offered for a PDF file go by Qt's names.
            self.choose_paper(form, "Letter / ANSI A")
            self.close_setup(form, "OK")
            self.set_radius("6")
            self.run_layout("Run1")
            holes = self.drilling_holes()

            # The question names the area inside the margins and says how
            # the file must be printed.
            frame = PdfFileFrame(spooler.ppd, "Letter")
            all_jobs = {q: spooler.jobs("all", q) for q in spooler.queues()}
            box, text, buttons = self.print_question()
            area = "%s × %s in" % (inches_shown(frame.width), inches_shown(frame.height))
            self.assertIn("larger than Letter / ANSI A paper in portrait (printable area %s)"
                          % area, text)
            self.assertIn("It prints on 4 pages, 2 across and 2 down", text)
            self.assertTrue(text.endswith("\n\n" + PDF_ACTUAL_SIZE), text)
            self.assertEqual([name(b) for b in buttons], ["Print 4 Pages", "Cancel"])
            press_opening_modal(buttons[0])
            poll("the PDF file", lambda: os.path.exists(path))
            poll("the question to close", lambda: not self.boxes())
            self.assertEqual({q: spooler.jobs("all", q) for q in all_jobs}, all_jobs,
                             "printing to a PDF file sent a job")

            info = run(["pdfinfo", path])
            size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+)", info, re.M)
            self.assertAlmostEqual(float(size.group(1)), frame.sheet[0], delta=0.5)
            self.assertAlmostEqual(float(size.group(2)), frame.sheet[1], delta=0.5)
            sheets = read_sheets(path, frame)
            self.assertEqual(len(sheets), 4)
            problems = check_sheets(sheets, holes, 0.02, frame)
            # Every disc, word and line at least the margin from the paper's
            # edge: inside the printable frame, whose corner lies that far in.
            for sheet in sheets:
                things = ([("disc", (x - hw, y - hh, x + hw, y + hh))
                           for x, y, hw, hh, _fill in sheet["discs"]]
                          + [("word", box) for box in sheet["words"]]
                          + [("line", box) for box in sheet["outlines"]])
                for what, (left, top, right, bottom) in things:
                    if (left < -SHEET_TOLERANCE or top < -SHEET_TOLERANCE
                            or right > frame.width + SHEET_TOLERANCE
                            or bottom > frame.height + SHEET_TOLERANCE):
                        problems.append("page %d: a %s at (%.3f, %.3f)-(%.3f, %.3f) in lies "
                                        "within the margins %s pt of the paper's edge"
                                        % (sheet["page"], what, left, top, right, bottom,
                                           frame.margins))
            if problems:
                self.fail("\n".join(problems[:20]))
            self.still_running()

    suite = unittest.TestSuite()
    loader = unittest.TestLoader()
    for case in (OnTheDefaultPrinter, ThroughTheSetupForm, FailingQueues, WithoutASpooler,
                 LargerThanThePaper):
        suite.addTests(loader.loadTestsFromTestCase(case))
    suite.addTests(loader.loadTestsFromTestCase(ToAPdfFile))
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--inner":
        sys.exit(inner_main(sys.argv[2], sys.argv[3], sys.argv[4]))
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(outer_main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
