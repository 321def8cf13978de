#!/usr/bin/python3
"""The real program's captions read in every colour scheme, as a person sees them.

The program runs on a virtual display with a private session bus, once per
colour scheme: the usual light one, qt6ct's "darker" scheme, Qt's GTK 3
theme with Adwaita's dark variant, KDE's Breeze Dark, a high-contrast qt6ct
scheme, a switch from the light scheme to "darker" while the window is open
and, under GNOME's compositor, GNOME's dark style as the desktop portal of
a GNOME session hands it out (tests/support/gnome_session.py). In each it runs
Run1; then a screenshot is taken and, in every caption's rectangle (from the
accessibility bus), the caption's most distinct pixel is measured against
the ground around it. Every caption and every value display must contrast
at least 4.5 : 1, and all 276 dots must show (3 : 1; red where red shows).

    colour_schemes_e2e.py [--display x11|wayland] [--pictures DIR] PROGRAM SOURCE_DIR

Exit code 0: passed; 77: skipped (no display server, no pyatspi, or a colour
scheme's Qt plugin missing, or under GNOME's compositor a desktop portal
that does not start: the other schemes still run, and a failure of one of
them fails the test); else failed.
"""

import argparse
import glob
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

# The shared helpers; the source tree gets no byte-code folder from them.
sys.dont_write_bytecode = True
HERE = Path(__file__).resolve()
sys.path.insert(0, str(HERE.parents[1] / "support"))

from test_session import SKIP, skip  # noqa: E402
import test_session  # noqa: E402
from screen_picture import colour_counts, contrast, luminance  # noqa: E402

OUTER_LIMIT_S = 100
INNER_LIMIT_S = 90
WAIT_S = 15
# qt6ct looks at its settings again a moment after they change on disk.
SCHEME_SWITCH_S = 20

WINDOW_TITLE = "Collander and Sprinkler Head Designs"
APP_NAME = "holelayout"
CAPTIONS = ["Typ. Spacing", "Radius Inches", "Tiers or Rings", "Start#", "#Holes",
            "Number Added/Tier"]
RUN1_HOLES = 276
READABLE_TEXT = 4.5
# Graphics other than text need 3 : 1.
VISIBLE_DOT = 3.0

# Palette colours in QPalette::ColorRole's order, as qt6ct's scheme files
# list them: white text on black, black highlighted text on yellow.
HIGH_CONTRAST = ("#ffffffff, #ff000000, #ffffffff, #ffc0c0c0, #ff808080, #ffa0a0a0, #ffffffff, "
                 "#ffffffff, #ffffffff, #ff000000, #ff000000, #ff000000, #ffffff00, #ff000000, "
                 "#ff00ffff, #ffff00ff, #ff202020, #ff000000, #ff000000, #ffffffff, #ffc0c0c0")


# ---------------------------------------------------------------------------
# Colours and pictures.
# ---------------------------------------------------------------------------

def read_picture(path):
    """A PNG file's pixels, through ImageMagick's plain PPM."""
    from screen_picture import Picture
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                         check=True, timeout=30).stdout
    # "P6 width height 255" and one white-space byte, then the pixels.
    fields, start = [], 0
    while len(fields) < 4:
        while ppm[start:start + 1].isspace():
            start += 1
        end = start
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[start:end])
        start = end
    width, height = int(fields[1]), int(fields[2])
    return Picture(width, height, ppm[start + 1:start + 1 + 3 * width * height])


def measure(picture, box):
    """(ground, text colour, contrast, pixels standing out) in a rectangle:
    the ground is its most frequent colour, the text its pixel of the most
    contrast with that ground."""
    counts = colour_counts(picture, box)
    ground = max(counts, key=counts.get)
    text, best, standing_out = ground, 1.0, 0
    for pixel, count in counts.items():
        ratio = contrast(pixel, ground)
        if ratio > 1.5:
            standing_out += count
        if ratio > best:
            text, best = pixel, ratio
    return ground, text, best, standing_out


def dark_ground(ground):
    """The menu-text colour of a dark scheme is light or mid grey."""
    return luminance(ground) > 0.2


def dots_on(picture, area):
    """The dots in an area of one ground colour that holds nothing else: the
    8-connected groups of pixels of another colour, counted by the colour
    most of their pixels have."""
    from screen_picture import connected_groups
    left, top, width, height = area
    counts = {}
    for y in range(top, top + height):
        row = picture.row(y)
        for x in range(left, left + width):
            pixel = row[3 * x:3 * x + 3]
            counts[pixel] = counts.get(pixel, 0) + 1
    ground = max(counts, key=counts.get)
    others = set()
    for y in range(top, top + height):
        row = picture.row(y)
        for x in range(left, left + width):
            if row[3 * x:3 * x + 3] != ground:
                others.add((x, y))
    dots = {}
    for group in connected_groups(others):
        colours = [picture.pixel(x, y) for x, y in group]
        colour = max(set(colours), key=colours.count)
        dots[colour] = dots.get(colour, 0) + 1
    return dots


def window_offsets(picture, value_boxes):
    """Where the value displays are on the screen: the shifts (dx, dy) from
    the places the accessibility bus gives (on Wayland relative to the
    window, whose place only the compositor knows) at which every display
    shows as a box of one colour on a ground of another, the same two
    colours for all.

    A box there is framed all round by pixels of the ground just outside
    it, and most of each of its own four edges is of its colour. Most, not
    all: the text of a display may touch its edges (on Debian testing the
    dot of the i in "Radius=1.5" lies in the box's top row), so a shift by
    a pixel still fails (outwards its edges are ground, inwards its frame
    is not)."""
    x0, y0, width, height = value_boxes[0]
    others = [(x - x0, y - y0, w, h) for x, y, w, h in value_boxes[1:]]

    def colours_of_box(x, y, w, h):
        """(box colour, ground colour) when the box of that size whose top
        left pixel is (x, y) shows so; else None."""
        if x < 1 or y < 1 or x + w + 1 > picture.width or y + h + 1 > picture.height:
            return None
        above = picture.row(y - 1)
        ground = above[3 * (x - 1):3 * x]
        frame_row = ground * (w + 2)
        span = slice(3 * (x - 1), 3 * (x + w + 1))
        if above[span] != frame_row or picture.row(y + h)[span] != frame_row:
            return None
        rows = [picture.row(y + i) for i in range(h)]
        if any(row[3 * (x - 1):3 * x] != ground or row[3 * (x + w):3 * (x + w + 1)] != ground
               for row in rows):
            return None

        def pixels(row, start, count):
            return [row[3 * i:3 * i + 3] for i in range(start, start + count)]

        edges = [pixels(rows[0], x, w), pixels(rows[-1], x, w),
                 [row[3 * x:3 * x + 3] for row in rows],
                 [row[3 * (x + w - 1):3 * (x + w)] for row in rows]]
        everything = [pixel for edge in edges for pixel in edge]
        colour = max(set(everything), key=everything.count)
        if colour == ground or any(2 * edge.count(colour) <= len(edge) for edge in edges):
            return None
        return colour, ground

    found = []
    for y in range(1, picture.height - height):
        above, top = picture.row(y - 1), picture.row(y)
        for x in range(1, picture.width - width):
            # Quick refusals first: the ground runs along above the box, and
            # the box's top row is not all ground.
            ground = above[3 * (x - 1):3 * x]
            if (above[3 * (x - 1):3 * (x + width + 1)] != ground * (width + 2)
                    or top[3 * x:3 * (x + width)] == ground * width):
                continue
            colours = colours_of_box(x, y, width, height)
            if colours is not None and all(
                    colours_of_box(x + rx, y + ry, w, h) == colours for rx, ry, w, h in others):
                found.append((x - x0, y - y0))
    return found


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


# ---------------------------------------------------------------------------
# The schemes.
# ---------------------------------------------------------------------------

def qt_plugin(kind, name):
    """The Qt 6 plugin file, or None when it is not installed."""
    folders = [p for p in os.environ.get("QT_PLUGIN_PATH", "").split(":") if p]
    folders += glob.glob("/usr/lib/*/qt6/plugins") + glob.glob("/usr/lib/qt6/plugins")
    for folder in folders:
        path = os.path.join(folder, kind, "lib%s.so" % name)
        if os.path.exists(path):
            return path
    return None


def qt6ct_scheme_file(name):
    for folder in ("/usr/share/qt6ct/colors", "/usr/local/share/qt6ct/colors"):
        path = os.path.join(folder, name + ".conf")
        if os.path.exists(path):
            return path
    return None


def write_qt6ct_settings(config_home, scheme_path):
    """qt6ct's settings in a private configuration folder: the Fusion style
    and, with a scheme file, that scheme's palette (else the style's own)."""
    folder = os.path.join(config_home, "qt6ct")
    os.makedirs(folder, exist_ok=True)
    lines = ["[Appearance]", "style=Fusion", "standard_dialogs=default", "icon_theme=",
             "custom_palette=%s" % ("true" if scheme_path else "false")]
    if scheme_path:
        lines.append("color_scheme_path=%s" % scheme_path)
    # Written beside and renamed, so that qt6ct never reads half a file.
    path = os.path.join(folder, "qt6ct.conf")
    with open(path + ".new", "w") as settings:
        settings.write("\n".join(lines) + "\n")
    os.replace(path + ".new", path)


def write_high_contrast_scheme(config_home):
    folder = os.path.join(config_home, "qt6ct", "colors")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "high-contrast.conf")
    with open(path, "w") as scheme:
        scheme.write("[ColorScheme]\n")
        for group in ("active", "inactive", "disabled"):
            scheme.write("%s_colors=%s\n" % (group, HIGH_CONTRAST))
    return path


class Scheme:
    """How to run the program in one colour scheme, and whether it is a dark
    one, whose menu-text colour, the drawing area's ground, is light or mid
    grey rather than the usual black (so that a scheme that did not take
    hold cannot pass unseen); None where the desktop's own toolkit decides,
    and the measure says which the program shows."""

    def __init__(self, name, dark_scheme, missing=None):
        self.name = name
        self.dark_scheme = dark_scheme
        self.missing = missing

    def prepare(self, config_home):
        """Writes its settings; returns the environment's additions."""
        return {}

    def after_start(self, case, config_home):
        """What the scheme does once the window shows."""

    def restore(self):
        """Undoes what prepare changed outside the case's own folder."""


class LightDefault(Scheme):
    def __init__(self):
        super().__init__("light", dark_scheme=False)


class Qt6ctScheme(Scheme):
    def __init__(self, name, scheme, dark_scheme):
        missing = None
        if qt_plugin("platformthemes", "qt6ct") is None:
            missing = "qt6ct's Qt plugin is not installed (Debian package qt6ct)"
        elif scheme != "high-contrast" and qt6ct_scheme_file(scheme) is None:
            missing = "qt6ct's %r scheme is not installed" % scheme
        super().__init__(name, dark_scheme, missing)
        self.scheme = scheme

    def scheme_path(self, config_home):
        if self.scheme == "high-contrast":
            return write_high_contrast_scheme(config_home)
        return qt6ct_scheme_file(self.scheme)

    def prepare(self, config_home):
        write_qt6ct_settings(config_home, self.scheme_path(config_home))
        return {"QT_QPA_PLATFORMTHEME": "qt6ct"}


class Qt6ctSwitch(Qt6ctScheme):
    """Starts in the style's own light palette, then turns to the scheme
    while the window is open, as a user does in qt6ct's window."""

    def prepare(self, config_home):
        write_qt6ct_settings(config_home, None)
        return {"QT_QPA_PLATFORMTHEME": "qt6ct"}

    def after_start(self, case, config_home):
        case.wait_for_ground(dark_scheme=False, what="the light scheme at start", limit=WAIT_S)
        write_qt6ct_settings(config_home, self.scheme_path(config_home))
        case.wait_for_ground(dark_scheme=True, what="the %r scheme after the switch" % self.scheme,
                             limit=SCHEME_SWITCH_S)


class GtkDark(Scheme):
    def __init__(self):
        missing = None
        if qt_plugin("platformthemes", "qgtk3") is None:
            missing = "Qt's GTK 3 theme is not installed (Debian package qt6-gtk-platformtheme)"
        super().__init__("gtk3-adwaita-dark", dark_scheme=True, missing=missing)

    def prepare(self, config_home):
        return {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}


class BreezeDark(Scheme):
    """KDE's Breeze Dark as a Plasma session hands it to Qt programs: KDE's
    platform theme (Qt's own reading of KDE's settings where Debian has no
    Qt 6 plugin of KDE's, as on Debian 12) with the colours of
    BreezeDark.colors as the user's kdeglobals."""

    COLOURS = "/usr/share/color-schemes/BreezeDark.colors"

    def __init__(self):
        missing = None
        if not os.path.exists(self.COLOURS):
            missing = ("KDE's Breeze Dark colours are not installed (Debian package "
                       "kde-style-breeze)")
        super().__init__("breeze-dark", dark_scheme=True, missing=missing)

    def prepare(self, config_home):
        shutil.copy(self.COLOURS, os.path.join(config_home, "kdeglobals"))
        return {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "6"}


class GnomePortalDark(Scheme):
    """GNOME's dark style through the portal: color-scheme 'prefer-dark' of
    org.gnome.desktop.interface, written into dconf as GNOME's settings
    panel writes it, which the desktop portal's GNOME backend hands out as
    org.freedesktop.appearance color-scheme 1; the program starts with
    XDG_CURRENT_DESKTOP=GNOME, as in a GNOME login.

    Whether the program turns dark is its Qt's to decide. Under GNOME Qt
    loads its GTK 3 theme, which draws with GTK 3's colours, and GTK 3
    takes no colour scheme from there (GNOME's dark style is libadwaita's);
    Qt 6.8 reads the portal's scheme and still keeps Adwaita's light
    colours, and so does its own GNOME theme: on Debian 12 and 13 the
    program shows GNOME's dark style light. So every caption must read on
    whatever ground the program shows, and the measure says which."""

    # org.freedesktop.appearance color-scheme: 1 prefers dark, 0 says nothing.
    PORTAL_PREFERS_DARK = 1
    PORTAL_NO_PREFERENCE = 0

    def __init__(self, session):
        missing = session.missing
        if missing is None and session.store_missing is not None:
            missing = "no GNOME settings store: " + session.store_missing
        super().__init__("gnome-portal-dark", dark_scheme=None, missing=missing)
        self.session = session
        self.changed = False

    def prepare(self, config_home):
        import gnome_session
        self.changed = True
        self.session.set_setting("org.gnome.desktop.interface", "color-scheme", "prefer-dark")
        self.session.wait_for_portal_setting(gnome_session.APPEARANCE,
                                             gnome_session.COLOUR_SCHEME_KEY,
                                             self.PORTAL_PREFERS_DARK)
        print("\n  %s: color-scheme %d from the desktop portal, %s" % (
            self.name, self.PORTAL_PREFERS_DARK, self.session.settings_source), flush=True)
        return self.session.program_env()

    def restore(self):
        import gnome_session
        if not self.changed:
            return
        self.changed = False
        self.session.reset_setting("org.gnome.desktop.interface", "color-scheme")
        self.session.wait_for_portal_setting(gnome_session.APPEARANCE,
                                             gnome_session.COLOUR_SCHEME_KEY,
                                             self.PORTAL_NO_PREFERENCE)


def all_schemes(session=None):
    """The cases; GNOME's own where the run has a GNOME session."""
    schemes = [
        LightDefault(),
        Qt6ctScheme("qt6ct-darker", "darker", dark_scheme=True),
        GtkDark(),
        BreezeDark(),
        Qt6ctScheme("qt6ct-high-contrast", "high-contrast", dark_scheme=True),
        Qt6ctSwitch("qt6ct-light-to-darker", "darker", dark_scheme=True),
    ]
    if session is not None:
        schemes.append(GnomePortalDark(session))
    return schemes


# ---------------------------------------------------------------------------
# Displays: the tests' Xvfb, or the Wayland compositor of wayland_display.
# ---------------------------------------------------------------------------

class X11Display:
    """The virtual X display, with a screenshot of the whole screen."""

    def __init__(self, folder):
        from virtual_display import VirtualDisplay
        # Room for the window at its design place, and quick screenshots.
        self.display = VirtualDisplay(folder, screen="800x600x24")

    def start(self):
        self.display.start()

    def stop(self):
        self.display.stop()

    def env(self):
        return dict(self.display.env(), QT_QPA_PLATFORM="xcb")

    def screenshot(self, path):
        from screen_picture import grab_screen
        grab_screen(dict(os.environ, **self.display.env())).write_png(path)


def make_display(kind, folder):
    if kind == "wayland":
        from wayland_display import WaylandDisplay
        # The test types no keys: the program's commands are pressed over
        # the accessibility bus, so a headless mutter serves as well.
        return WaylandDisplay(folder, typing_through_x=False)
    return X11Display(folder)


class ScreenshotService:
    """The display's screenshots for the inner run, which lives in another
    process: it sends a file's path on a socket in the scratch folder and
    gets "ok" or the error back."""

    def __init__(self, display, path):
        self.display = display
        self.path = path
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(path)
        self.server.listen(4)
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.server.accept()
            except OSError:  # closed
                return
            with connection:
                target = connection.makefile("r").readline().strip()
                try:
                    self.display.screenshot(target)
                    answer = "ok"
                except Exception as error:  # the inner run reports it
                    answer = "screenshot failed: %s" % error
                connection.sendall(answer.encode() + b"\n")

    def close(self):
        self.server.close()


def request_screenshot(service_path, target):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.settimeout(30)
        connection.connect(service_path)
        connection.sendall(target.encode() + b"\n")
        answer = connection.makefile("r").readline().strip()
    if answer != "ok":
        raise AssertionError(answer or "no screenshot came")


def missing_tools(kind):
    tools = ["dbus-run-session", "convert"]
    tools += ["Xvfb", "xauth", "xwd", "xdotool"] if kind == "x11" else []
    return [tool for tool in tools if shutil.which(tool) is None]


# ---------------------------------------------------------------------------
# Outer run: scratch home, display and bus.
# ---------------------------------------------------------------------------

def outer_main(args):
    missing = missing_tools(args.display)
    if missing:
        skip("missing tools for a %s display: %s" % (args.display, ", ".join(missing)))
    why = test_session.pyatspi_missing()
    if why is not None:
        skip("pyatspi is not importable by %s (Debian package python3-pyatspi): %s"
             % (sys.executable, why))
    if not os.access(args.program, os.X_OK):
        print("FAIL: the program %s is not there or not executable" % args.program)
        return 1
    if args.display == "wayland":
        try:
            import wayland_display  # noqa: F401
        except ImportError as error:
            skip("no Wayland display for the tests (tests/support/wayland_display.py): %s"
                 % error)

    scratch = tempfile.mkdtemp(prefix="holelayout-colours-")
    env = dict(os.environ)
    # Nothing of the caller's desktop may leak in.
    for name in list(env):
        if name.startswith(("QT_", "GTK_", "XDG_", "DBUS_", "AT_SPI", "WAYLAND_")) or name in (
                "DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "LANGUAGE", "GDK_BACKEND"):
            env.pop(name)
    env.update(test_session.private_home_env(scratch))
    env.update({
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_ACCESSIBILITY": "1",
        # GTK's settings come from GTK_THEME alone, not from a settings service.
        "GSETTINGS_BACKEND": "memory",
        # The GTK theme's own GTK would join the accessibility bus as a second
        # application of the same name and process.
        "NO_AT_BRIDGE": "1",
    })
    print("scratch folder: " + scratch, flush=True)

    display = make_display(args.display, scratch)
    service = None
    group = None
    test_session.leave_on_signals()
    code = 1
    try:
        if args.display == "wayland":
            from virtual_display import DisplayError
            try:
                display.start()
            except DisplayError as error:
                skip("the Wayland compositor %s could not start here: %s"
                     % (display.compositor, error))
            if display.pictures_missing:
                skip("the headless %s gives no screenshots here: %s"
                     % (display.compositor, display.pictures_missing))
        else:
            display.start()
        env.update(display.env())
        env.setdefault("QT_QPA_PLATFORM", args.display.replace("x11", "xcb"))
        service = ScreenshotService(display, os.path.join(scratch, "screenshots.socket"))
        bus_config = test_session.write_bus_config(scratch)
        command = ["dbus-run-session", "--config-file=" + bus_config, "--", sys.executable, str(HERE), "--inner", "--display", args.display,
                   "--scratch", scratch, "--outer-pid", str(os.getpid())]
        if args.display == "wayland":
            command += ["--compositor", display.compositor]
        if args.pictures:
            command += ["--pictures", os.path.abspath(args.pictures)]
        command += [args.program, args.source_dir]
        group = subprocess.Popen(command, env=env, cwd=scratch, start_new_session=True)
        code = group.wait(timeout=OUTER_LIMIT_S)
    except subprocess.TimeoutExpired:
        print("FAIL: the run did not end within %d s" % OUTER_LIMIT_S, flush=True)
    except SystemExit as leaving:
        code = leaving.code
    except Exception as error:  # the display did not start
        print("FAIL: %s" % error, flush=True)
    finally:
        test_session.ignore_signals()
        if group is not None:
            # The bus, the inner run and the program: the display is not in
            # the group.
            test_session.end_group(group)
        if service is not None:
            service.close()
        display.stop()
        # The document portal of a GNOME session mounts its file system in
        # the runtime folder.
        test_session.unmount_left_in(scratch)
    if code in (0, SKIP):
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
    from atspi_driver import (children, descendants, end_program, find_application,
                              find_menu_bar, find_window, name, press, role, use_call_timeout)
    import pyatspi

    def wait_for(what, probe, limit=WAIT_S):
        return atspi_driver.wait_for(what, probe, limit)

    def extents(acc):
        box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    # The program must not outlive this test runner, however it ends.
    set_parent_death_signal = test_session.with_parent_death_signal(signal.SIGKILL)
    # The program of the case that runs, for the ways out that skip cleanups.
    running = []

    scratch = args.scratch
    service_path = os.path.join(scratch, "screenshots.socket")
    measured = []
    use_call_timeout()

    class SchemeCase(unittest.TestCase):
        scheme = None
        offset = None  # from the accessibility bus's places to the screen's

        def setUp(self):
            if self.scheme.missing:
                self.skipTest(self.scheme.missing)
            self.workdir = tempfile.mkdtemp(prefix=self.scheme.name + "-", dir=scratch)
            self.config_home = os.path.join(self.workdir, "config")
            os.makedirs(self.config_home)
            env = dict(os.environ, XDG_CONFIG_HOME=self.config_home)
            self.addCleanup(self.scheme.restore)
            env.update(self.scheme.prepare(self.config_home))
            self.log = open(os.path.join(self.workdir, "program.log"), "wb")
            self.process = subprocess.Popen(
                [args.program], cwd=self.workdir, env=env, stdin=subprocess.DEVNULL,
                stdout=self.log, stderr=subprocess.STDOUT, preexec_fn=set_parent_death_signal)
            running.append(self.process)
            self.addCleanup(self.stop_program)
            self.app = wait_for("the program on the accessibility bus",
                                lambda: find_application(APP_NAME, self.process))
            self.frame = wait_for("the window", lambda: find_window(self.app, WINDOW_TITLE))
            self.menu_bar = wait_for("the menu bar", lambda: find_menu_bar(self.frame))
            wait_for("the menu bar items", lambda: len(children(self.menu_bar)) >= 13)

        def stop_program(self):
            end_program(self.process)
            running.remove(self.process)
            self.log.close()

        def labels(self):
            return [c for c in descendants(self.frame) if role(c) == pyatspi.ROLE_LABEL]

        def caption_boxes(self):
            """Each caption's rectangle and that of the value display above it."""
            labels = [(name(c), extents(c)) for c in self.labels()]
            boxes = {}
            for caption in CAPTIONS:
                under = [box for text, box in labels if text == caption]
                self.assertEqual(len(under), 1, "caption labels %r" % caption)
                below = under[0]
                above = [box for _, box in labels
                         if box[0] == below[0] and box[1] + box[3] <= below[1]]
                self.assertTrue(above, "no value display above %r" % caption)
                boxes[caption] = (below, max(above, key=lambda box: box[1]))
            return boxes

        def on_screen(self, box):
            return box[0] + self.offset[0], box[1] + self.offset[1], box[2], box[3]

        def find_offset(self, picture, boxes):
            """The shift from the accessibility bus's places to the screen's,
            found anew in every screenshot: a compositor may still be placing
            or animating the window in an earlier one."""
            offsets = window_offsets(picture, [boxes[c][1] for c in CAPTIONS])
            self.offset = offsets[0] if len(offsets) == 1 else None
            return self.offset is not None

        def screenshot(self, label):
            path = os.path.join(self.workdir, label + ".png")
            request_screenshot(service_path, path)
            if args.pictures:
                os.makedirs(args.pictures, exist_ok=True)
                shutil.copy(path, os.path.join(args.pictures, self.scheme.name + "-" + label
                                               + ".png"))
            return read_picture(path)

        def ground(self):
            """The colour of the drawing area under the caption column, or
            None while the window is not found on the screen."""
            boxes = self.caption_boxes()
            picture = self.screenshot("ground")
            if not self.find_offset(picture, boxes):
                return None
            return measure(picture, self.on_screen(boxes["Typ. Spacing"][0]))[0]

        def wait_for_ground(self, dark_scheme, what, limit):
            def probe():
                ground = self.ground()
                return ground is not None and dark_ground(ground) == dark_scheme
            wait_for(what, probe, limit)

        def drawing_area(self, boxes):
            """The drawing area left of the label column, on the screen."""
            frame = self.on_screen(extents(self.frame))
            bar = self.on_screen(extents(self.menu_bar))
            top = bar[1] + bar[3]
            column = self.on_screen(boxes["Typ. Spacing"][0])[0]
            # Inside the border that the window draws around itself where
            # it draws its own title bar: as wide below as beside the bar.
            border = bar[0] - frame[0]
            return bar[0], top, column - bar[0], frame[1] + frame[3] - border - top

        def test_every_caption_reads_and_every_dot_shows(self):
            self.scheme.after_start(self, self.config_home)
            press(self.menu_item("Run1"))
            wait_for("the hole count", lambda: any(
                name(c) == str(RUN1_HOLES) for c in self.labels()))
            boxes = self.caption_boxes()
            # The last paint reaches the screen a moment after the texts.
            shot = {}

            def every_dot_shows():
                shot["picture"] = self.screenshot("run1")
                if not self.find_offset(shot["picture"], boxes):
                    return False
                shot["dots"] = dots_on(shot["picture"], self.drawing_area(boxes))
                return sum(shot["dots"].values()) == RUN1_HOLES

            try:
                wait_for("%d red dots on the screen" % RUN1_HOLES, every_dot_shows)
            except atspi_driver.WaitTimeout:
                pass  # what was found is reported below
            self.assertIsNotNone(self.offset, "no place on the screen shows the window's six "
                                 "value displays as the accessibility bus places them")
            if args.display == "x11":
                # Without a window manager X itself says where the window
                # is: the shift found must be the one from the bus's place
                # of the window to that (none while the bus gives the
                # screen's places, as at-spi2-core and Qt do up to now).
                self.assertEqual(self.offset, self.x_window_shift(),
                                 "the value displays' shift from the bus's places to the "
                                 "screen's, against the window's place on the X screen")
            picture, dots = shot["picture"], shot["dots"]
            boxes = {caption: tuple(self.on_screen(box) for box in pair)
                     for caption, pair in boxes.items()}

            ground = measure(picture, boxes["Typ. Spacing"][0])[0]
            if self.scheme.dark_scheme is None:
                measured.append("%-22s %-34s %s: %s" % (
                    self.scheme.name, "the drawing area's ground", hex_colour(ground),
                    "a dark scheme's" if dark_ground(ground) else "a light scheme's"))
            else:
                self.assertEqual(dark_ground(ground), self.scheme.dark_scheme,
                                 "the drawing area's ground %s: the scheme did not take hold"
                                 % hex_colour(ground))
            problems = []
            for caption in CAPTIONS:
                caption_box, value_box = boxes[caption]
                for what, box in (("caption %r" % caption, caption_box),
                                  ("value above %r" % caption, value_box)):
                    back, text, ratio, standing_out = measure(picture, box)
                    measured.append("%-22s %-34s %s on %s: %5.2f : 1" % (
                        self.scheme.name, what, hex_colour(text), hex_colour(back), ratio))
                    if standing_out < 10:
                        problems.append("%s: only %d pixels stand out from %s"
                                        % (what, standing_out, hex_colour(back)))
                    elif ratio < READABLE_TEXT:
                        problems.append("%s: %s on %s, %.2f : 1" % (
                            what, hex_colour(text), hex_colour(back), ratio))

            dot_colour = max(dots, key=dots.get) if dots else ground
            dot_contrast = contrast(dot_colour, ground)
            measured.append("%-22s %-34s %s on %s: %5.2f : 1, %d dots" % (
                self.scheme.name, "dots", hex_colour(dot_colour), hex_colour(ground),
                dot_contrast, sum(dots.values())))
            if sum(dots.values()) != RUN1_HOLES:
                problems.append("%d dots, %d expected" % (sum(dots.values()), RUN1_HOLES))
            if dot_contrast < VISIBLE_DOT:
                problems.append("the dots (%s) contrast %.2f : 1 with the ground"
                                % (hex_colour(dot_colour), dot_contrast))
            self.assertEqual(problems, [], "in the screenshot %s"
                             % os.path.join(self.workdir, "run1.png"))

        def x_window_shift(self):
            """The shift from the bus's place of the window to its place on
            the X screen, which xdotool reads from the X server."""
            lines = subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid),
                 "--name", "^%s$" % WINDOW_TITLE, "getwindowgeometry", "--shell"],
                stdout=subprocess.PIPE, check=True, timeout=20).stdout.decode().split()
            place = dict(line.split("=", 1) for line in lines if "=" in line)
            frame = extents(self.frame)
            return int(place["X"]) - frame[0], int(place["Y"]) - frame[1]

        def menu_item(self, caption):
            found = [c for c in children(self.menu_bar) if name(c) == caption]
            self.assertEqual(len(found), 1, "menu bar items named %r" % caption)
            return found[0]

    # Every way out of this run kills the program first.
    test_session.guard_inner_run(INNER_LIMIT_S, args.outer_pid, running)

    # Under GNOME's compositor the run is a GNOME session: the desktop
    # portal with GNOME's backend serves every case's program, and GNOME's
    # own case sets its dark style there.
    session = None
    if args.compositor == "mutter":
        import gnome_session
        session = gnome_session.GnomeSession(os.path.join(scratch, "gnome-session"), os.environ)
        session.start()
        print(session.summary(), flush=True)
    try:
        suite = unittest.TestSuite()
        for scheme in all_schemes(session):
            case = type("Scheme_" + scheme.name.replace("-", "_"), (SchemeCase,),
                        {"scheme": scheme})
            suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    finally:
        if session is not None:
            session.stop()
    signal.alarm(0)
    print("\nContrast measured in the screenshots:")
    for line in measured:
        print("  " + line)
    if not result.wasSuccessful():
        return 1
    if result.skipped:
        print("SKIP: %s" % "; ".join(reason for _, reason in result.skipped), flush=True)
        return SKIP
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--scratch", help=argparse.SUPPRESS)
    parser.add_argument("--outer-pid", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--display", choices=("x11", "wayland"), default="x11",
                        help="the display server the program runs on (%(default)s)")
    parser.add_argument("--compositor", help=argparse.SUPPRESS)
    parser.add_argument("--pictures", help="a folder that keeps a copy of every screenshot")
    parser.add_argument("program", help="the holelayout executable")
    parser.add_argument("source_dir", help="the source tree")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    if args.inner:
        return inner_main(args)
    return outer_main(args)


if __name__ == "__main__":
    sys.exit(main())
