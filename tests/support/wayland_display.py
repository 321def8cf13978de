"""A private Wayland display for the tests that run the real program: a
compositor of Debian's, nested in a private virtual X display where it can
be, else running headless.

Nested, the compositor runs as a client of its own Xvfb
(tests/support/virtual_display.py) and shows its output in one X window that
covers that screen:

- mutter (GNOME's compositor) with --nested, or weston with its x11 backend
  and the pixman renderer: neither needs a GPU, a seat or a login session,
  and both run as root and as a normal user;
- keys typed into the X server (XTEST, as xdotool does) go to the
  compositor's window, and the compositor hands them to the Wayland client
  that has its keyboard focus: real key events through the compositor;
- a picture of the X screen is a picture of the compositor's output.

A mutter without a nested mode (its --help names no --nested, as mutter 50
of Debian testing) runs headless instead, with one virtual monitor of the
display's size (--headless --virtual-monitor WxH), and no X server at all:

- a picture is a frame of mutter's own screen cast of that monitor
  (org.gnome.Mutter.ScreenCast), which PipeWire carries: the display starts
  a PipeWire server and its session manager (WirePlumber) of its own, and
  GStreamer's pipewiresrc takes one frame;
- keys go in through mutter's remote desktop session
  (org.gnome.Mutter.RemoteDesktop), linked to that screen cast, as key
  events of a virtual keyboard (by the kernel's key codes) that mutter
  hands to its focused client;
- a caller that types keys itself into the X server (xdotool, XTEST) says
  so (typing_through_x, the default), and for it the display does not start
  headless: it raises DisplayError, saying why, and the caller skips.

Both ways:

- the socket lies in a runtime folder of its own, 0700, inside the caller's
  folder, and clients reach it by the socket's full path, so that neither
  a desktop's Wayland display nor another test's is ever used;
- mutter gets a session bus of its own (it will not start without one), and
  its settings stay in memory.

The class mirrors VirtualDisplay: start(), stop(), env() for a client,
screenshot(path) and send_keys(*names); key_edge(name, pressed) presses or
releases one key alone.

    wayland_display.py [--compositor mutter|weston] [--folder DIR] -- COMMAND...

runs a command as a client of a fresh compositor.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

import screen_picture  # noqa: E402
import test_session  # noqa: E402
from virtual_display import (DisplayError, VirtualDisplay, parse_command_line,  # noqa: E402
                             run_on_display, terminate_with_parent)

START_LIMIT_S = 30
STOP_LIMIT_S = 10
# One frame of the screen cast, through GStreamer.
FRAME_LIMIT_S = 20
WIDTH, HEIGHT = 1280, 1024
SOCKET = "wayland-holelayout"
# The compositors tried, in this order, when none is named.
COMPOSITORS = ("mutter", "weston")
# And KDE's, which a test names (Debian package kwin-wayland).
KWIN = "kwin_wayland"
# What a headless mutter needs for its pictures: the programs, and Debian's
# packages of them.
PICTURE_TOOLS = (("pipewire", "pipewire"), ("wireplumber", "wireplumber"),
                 ("gst-launch-1.0", "gstreamer1.0-tools"))
# GStreamer's element that reads a PipeWire stream.
PIPEWIRE_ELEMENT = "pipewiresrc"
SCREEN_CAST = "org.gnome.Mutter.ScreenCast"
REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
# The keys that tests type, by xdotool's names, as the kernel's key codes
# (linux/input-event-codes.h), which mutter's remote desktop session
# presses as they are: a plain press of the key, with no modifiers that a
# keymap might add to reach a keysym. Any other single character is typed
# by its keysym (Latin-1), with whatever modifiers the keymap needs for it.
KEYCODES = {
    "Escape": 1, "BackSpace": 14, "Tab": 15, "Return": 28, "ctrl": 29, "Control_L": 29,
    "shift": 42, "Shift_L": 42, "alt": 56, "Alt_L": 56, "space": 57,
    "Home": 102, "Up": 103, "Page_Up": 104, "Left": 105, "Right": 106, "End": 107,
    "Down": 108, "Page_Down": 109, "Delete": 111, "super": 125, "Super_L": 125,
    "F11": 87, "F12": 88,
}
KEYCODES.update({"F%d" % n: 58 + n for n in range(1, 11)})
KEY_DELAY_S = 0.06


def available_compositors():
    """The compositors of COMPOSITORS installed here."""
    return [name for name in COMPOSITORS if shutil.which(name)]


def help_text(program):
    """What the program's --help prints, asked in a home of its own that is
    then thrown away: mutter makes a cache folder in the home even for that."""
    with tempfile.TemporaryDirectory(prefix="help-") as home:
        env = dict(os.environ, HOME=home)
        for name in ("XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
            env.pop(name, None)
        return subprocess.run([program, "--help"], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                              timeout=10).stdout.decode(errors="replace")


def weston_renderer_option():
    # Weston 12 and later name the renderer; weston 10 has a switch.
    return "--renderer=pixman" if "--renderer" in help_text("weston") else "--use-pixman"


def mutter_mode(text):
    """How this mutter runs for the tests, by its --help: "nested" in an X
    window, "headless" with a virtual monitor, or None."""
    if "--nested" in text:
        return "nested"
    if "--headless" in text and "--virtual-monitor" in text:
        return "headless"
    return None


def key_event(name):
    """The remote desktop session's method for a key and the key's number
    for it."""
    if name in KEYCODES:
        return "NotifyKeyboardKeycode", KEYCODES[name]
    if len(name) == 1 and 0x20 <= ord(name) <= 0xFF:
        return "NotifyKeyboardKeysym", ord(name)
    raise DisplayError("no key code known for the key %r" % name)


def read_raw_frame(data, width, height):
    """A Picture of GStreamer's RGB frame, whose rows are padded to whole
    multiples of four bytes."""
    stride = (3 * width + 3) // 4 * 4
    if len(data) != stride * height:
        raise DisplayError("a frame of %d bytes, not one of %dx%d pixels"
                           % (len(data), width, height))
    rgb = b"".join(data[y * stride:y * stride + 3 * width] for y in range(height))
    return screen_picture.Picture(width, height, rgb)


class WaylandDisplay:
    """A compositor nested in a private Xvfb, or a headless mutter; its files
    and logs in folder.

    typing_through_x: the caller types keys itself into the X server that
    env() names (xdotool, XTEST); a headless mutter has none, so for such a
    caller it does not start (DisplayError, saying why).
    pictures: whether the caller takes pictures; a headless mutter starts
    PipeWire for them only if so."""

    def __init__(self, folder, compositor=None, base_env=None, width=WIDTH, height=HEIGHT,
                 typing_through_x=True, pictures=True):
        self.folder = folder
        if compositor is None:
            found = available_compositors()
            if not found:
                raise DisplayError("no Wayland compositor installed (Debian package mutter "
                                   "or weston)")
            compositor = found[0]
        self.compositor = compositor
        self.base_env = dict(os.environ if base_env is None else base_env)
        self.width = width
        self.height = height
        self.typing_through_x = typing_through_x
        self.pictures = pictures
        self.x_folder = os.path.join(folder, "x")
        self.runtime = os.path.join(folder, "compositor-runtime")
        self.log_path = os.path.join(folder, "%s.log" % compositor)
        self.socket_path = os.path.join(self.runtime, SOCKET)
        self.x = None
        self.mode = "nested"
        self.process = None
        self.bus = None
        self.bus_address = None
        # Headless: PipeWire and its session manager, the D-Bus connection
        # that holds mutter's remote desktop session, the stream's node.
        self.helpers = []
        self.connection = None
        self.session = None
        self.stream_node = None
        self.pictures_missing = None

    @property
    def name(self):
        return self.socket_path

    @property
    def headless(self):
        return self.mode == "headless"

    def env(self):
        """What a client needs to reach this compositor: its socket and Qt's
        Wayland platform. Nested, DISPLAY names the X server the compositor
        is nested in, for tools that type keys or take pictures there; the
        program, on the Wayland platform, does not use it."""
        env = {} if self.x is None else self.x.env()
        return dict(env, WAYLAND_DISPLAY=self.socket_path, QT_QPA_PLATFORM="wayland")

    def _server_env(self):
        env = dict(self.base_env)
        for name in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DBUS_SESSION_BUS_ADDRESS",
                     "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"):
            env.pop(name, None)
        if self.x is None:
            for name in ("DISPLAY", "XAUTHORITY"):
                env.pop(name, None)
        else:
            env.update(self.x.env())
        home = os.path.join(self.folder, "compositor-home")
        env.update({
            "XDG_RUNTIME_DIR": self.runtime,
            # What mutter keeps of a session (Debian 13's writes
            # session.gvdb) goes into the scratch folder, not the home, and
            # so does what WirePlumber keeps.
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_STATE_HOME": os.path.join(home, "state"),
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            # mutter's settings in a key file of the scratch folder (see
            # _write_settings): nothing written under the home.
            "GSETTINGS_BACKEND": "keyfile",
            "NO_AT_BRIDGE": "1",
            "LIBGL_ALWAYS_SOFTWARE": "1",
            # No shader cache of Mesa's under the home.
            "MESA_SHADER_CACHE_DISABLE": "true",
            # The size of mutter's nested output.
            "MUTTER_DEBUG_DUMMY_MODE_SPECS": "%dx%d" % (self.width, self.height),
        })
        return env

    def _write_settings(self, env):
        """Keys do not repeat: a test that holds a key down until the menu
        it opens shows means one press, however slow the program (under
        load, or emulated). On Wayland the client itself repeats a held key,
        by the rate the compositor gives it."""
        if self.compositor == "mutter":
            folder = os.path.join(env["XDG_CONFIG_HOME"], "glib-2.0", "settings")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "keyfile"), "w") as keyfile:
                keyfile.write("[org/gnome/desktop/peripherals/keyboard]\nrepeat=false\n")
            return None
        if self.compositor == KWIN:
            # KDE's keyboard settings, in the compositor's own config home.
            folder = env["XDG_CONFIG_HOME"]
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "kcminputrc"), "w") as config:
                # The usual pointer size: without a cursor theme of its own
                # a KWin of Debian testing drew a pointer a third of the
                # screen high.
                config.write("[Keyboard]\nKeyRepeat=nothing\n[Mouse]\ncursorSize=24\n")
            # No animations: a closed window goes at once, so that a picture
            # of the screen shows what is there, not a window fading out;
            # and no pointer that grows when it moves fast (KWin 6.1 on),
            # as the tests' pointer jumps.
            with open(os.path.join(folder, "kdeglobals"), "w") as config:
                config.write("[KDE]\nAnimationDurationFactor=0\n")
            # No busy pointer while a program starts, either.
            with open(os.path.join(folder, "kwinrc"), "w") as config:
                config.write("[Plugins]\nshakecursorEnabled=false\nstartupfeedbackEnabled=false\n")
            with open(os.path.join(folder, "klaunchrc"), "w") as config:
                config.write("[FeedbackStyle]\nBusyCursor=false\n")
            return None
        path = os.path.join(self.folder, "weston.ini")
        with open(path, "w") as config:
            # A rate of 0 turns repeating off (wl_keyboard.repeat_info).
            config.write("[keyboard]\nrepeat-rate=0\nrepeat-delay=600000\n")
        return path

    def _choose_mode(self):
        """Nested where the compositor can be, else (mutter) headless."""
        if self.compositor != "mutter":
            return
        text = help_text("mutter")
        mode = mutter_mode(text)
        if mode is None:
            raise DisplayError("this mutter offers neither a nested nor a headless mode "
                               "(mutter --help names neither --nested nor --headless "
                               "--virtual-monitor)")
        self.mode = mode
        self.mutter_help = text
        if self.headless and self.typing_through_x:
            raise DisplayError("this mutter has no nested mode (mutter --help names no "
                               "--nested), and headless it has no X server for the keys "
                               "that this test types with xdotool")
        if self.headless:
            try:
                import gi
                gi.require_version("Gio", "2.0")
                from gi.repository import Gio  # noqa: F401
            except (ImportError, ValueError) as error:
                raise DisplayError("a headless mutter is reached over D-Bus through GLib's "
                                   "Python binding (Debian package python3-gi), which is not "
                                   "importable here: %s" % error) from None

    def _command(self, settings):
        if self.compositor == "mutter":
            # mutter 50 dropped --sm-disable along with its session
            # management.
            extra = ["--sm-disable"] if "--sm-disable" in self.mutter_help else []
            if self.headless:
                return ["mutter", "--headless", "--virtual-monitor",
                        "%dx%d" % (self.width, self.height), "--wayland", "--no-x11",
                        *extra, "--wayland-display=" + SOCKET]
            return ["mutter", "--nested", "--wayland", "--no-x11", *extra,
                    "--wayland-display=" + SOCKET]
        if self.compositor == KWIN:
            # KWin's windowed X11 backend; no screen locker, no global
            # shortcuts daemon: neither exists in the scratch session.
            return [self._kwin_copy(), "--x11-display", self.x.name, "--socket", SOCKET,
                    "--width", str(self.width), "--height", str(self.height),
                    "--no-lockscreen", "--no-global-shortcuts"]
        if self.compositor == "weston":
            return ["weston", "--backend=x11-backend.so", weston_renderer_option(),
                    "--width=%d" % self.width, "--height=%d" % self.height,
                    "--socket=" + SOCKET, "--config=" + settings, "--idle-time=0"]
        raise DisplayError("unknown compositor %r" % self.compositor)

    def _kwin_copy(self):
        """A copy of kwin_wayland, under its own name (KWin's platform plugin
        asks for it), without the file capability that Debian's carries: a
        nested KWin needs no real-time scheduling, and where the process's
        bounding set lacks the capability (a container) the kernel refuses
        to start the original."""
        folder = os.path.join(self.folder, "kwin")
        os.makedirs(folder, exist_ok=True)
        copy = os.path.join(folder, KWIN)
        shutil.copy(shutil.which(KWIN), copy)
        return copy

    def _start_bus(self, env):
        # A session bus of the compositor's own, ended with it; its socket
        # in the compositor's runtime folder, so that none is left in /tmp.
        try:
            self.bus, address = test_session.start_session_bus(self.runtime, env, START_LIMIT_S)
        except RuntimeError:
            raise DisplayError("the compositor's session bus did not start") from None
        return address

    def start(self, timeout=START_LIMIT_S):
        if shutil.which(self.compositor) is None:
            raise DisplayError("%s is not installed" % self.compositor)
        self._choose_mode()
        os.makedirs(self.runtime, exist_ok=True)
        os.chmod(self.runtime, 0o700)
        if not self.headless:
            os.makedirs(self.x_folder, exist_ok=True)
            self.x = VirtualDisplay(self.x_folder, "%dx%dx24" % (self.width, self.height))
            self.x.start()
        try:
            env = self._server_env()
            if self.compositor in ("mutter", KWIN):
                self.bus_address = self._start_bus(env)
                env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
            settings = self._write_settings(env)
            if self.headless:
                self._start_pipewire(env)
            with open(self.log_path, "ab") as log:
                self.process = subprocess.Popen(
                    self._command(settings), env=env, cwd=self.folder, stdin=subprocess.DEVNULL,
                    stdout=log, stderr=subprocess.STDOUT, start_new_session=True,
                    preexec_fn=terminate_with_parent)
            deadline = time.monotonic() + timeout
            self._wait_ready(deadline)
            if self.headless:
                self._start_remote_session(deadline)
            else:
                # The pointer in a corner of the compositor's window: the X
                # keyboard focus follows it there, and it rests away from
                # where the compositor puts windows.
                self.xdotool("mousemove", str(self.width - 1), str(self.height - 1))
        except BaseException:
            self.stop()
            raise
        if self.headless:
            print("Wayland display %s (mutter, process %d) headless, a virtual monitor of %dx%d%s"
                  % (self.socket_path, self.process.pid, self.width, self.height,
                     "; no pictures: " + self.pictures_missing if self.pictures_missing else ""),
                  flush=True)
        else:
            print("Wayland display %s (%s, process %d) nested in %s"
                  % (self.socket_path, self.compositor, self.process.pid, self.x.name),
                  flush=True)

    def _wait_ready(self, deadline):
        while True:
            if self.process.poll() is not None:
                raise DisplayError("%s ended at start with code %d:\n%s"
                                   % (self.compositor, self.process.returncode, self.log_tail()))
            if os.path.exists(self.socket_path) and (
                    self._has_screen_cast() if self.headless else self._has_output_window()):
                return
            if time.monotonic() >= deadline:
                raise DisplayError("%s offered no display within %d s:\n%s"
                                   % (self.compositor, START_LIMIT_S, self.log_tail()))
            time.sleep(0.1)

    def _has_output_window(self):
        # The compositor's output is a mapped top-level X window; the search
        # also finds the root window (depth 0), which does not count.
        def windows(depth, *extra):
            return set(subprocess.run(
                ["xdotool", "search", "--maxdepth", str(depth), *extra, "--name", ""],
                env=self._tool_env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                timeout=10).stdout.split())
        return bool(windows(1, "--onlyvisible") - windows(0))

    # ---- headless: PipeWire, the screen cast and the remote desktop ----------

    def _start_pipewire(self, env):
        """PipeWire and WirePlumber of the display's own, on its bus and in
        its runtime folder; without them (or GStreamer's PipeWire element)
        the display has no pictures, and says why in pictures_missing."""
        if not self.pictures:
            self.pictures_missing = "the caller takes none"
            return
        missing = ["%s (Debian package %s)" % (tool, package)
                   for tool, package in PICTURE_TOOLS if shutil.which(tool) is None]
        if not missing and subprocess.run(
                ["gst-inspect-1.0", PIPEWIRE_ELEMENT], env=env, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, timeout=30).returncode != 0:
            missing.append("GStreamer's %s (Debian package gstreamer1.0-pipewire)"
                           % PIPEWIRE_ELEMENT)
        if missing:
            self.pictures_missing = "not installed: " + ", ".join(missing)
            return
        with open(os.path.join(self.folder, "pipewire.log"), "ab") as log:
            for program in ("pipewire", "wireplumber"):
                self.helpers.append(subprocess.Popen(
                    [program], env=env, cwd=self.folder, stdin=subprocess.DEVNULL, stdout=log,
                    stderr=subprocess.STDOUT, start_new_session=True,
                    preexec_fn=terminate_with_parent))
                if program == "pipewire":
                    self._wait_for_pipewire()

    def _wait_for_pipewire(self):
        """PipeWire's socket, which mutter's screen cast connects to."""
        deadline = time.monotonic() + START_LIMIT_S
        while not os.path.exists(os.path.join(self.runtime, "pipewire-0")):
            server = self.helpers[0]
            if server.poll() is not None:
                raise DisplayError("pipewire ended at start with code %d:\n%s"
                                   % (server.returncode, self.pipewire_log_tail()))
            if time.monotonic() >= deadline:
                raise DisplayError("pipewire offered no socket within %d s:\n%s"
                                   % (START_LIMIT_S, self.pipewire_log_tail()))
            time.sleep(0.05)

    def pipewire_log_tail(self, lines=20):
        try:
            with open(os.path.join(self.folder, "pipewire.log"), errors="replace") as log:
                return "".join(log.readlines()[-lines:])
        except OSError:
            return ""

    def _has_screen_cast(self):
        from gi.repository import Gio, GLib
        if self.connection is None:
            self.connection = Gio.DBusConnection.new_for_address_sync(
                self.bus_address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        owners = [self._call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "NameHasOwner",
                             GLib.Variant("(s)", (name,)), "(b)")[0]
                  for name in (SCREEN_CAST, REMOTE_DESKTOP)]
        return all(owners)

    def _call(self, destination, path, interface, method, arguments=None, answer=None,
              timeout_s=10):
        from gi.repository import GLib
        reply = self.connection.call_sync(
            destination, path, interface, method, arguments,
            GLib.VariantType(answer) if answer else None, 0, int(timeout_s * 1000), None)
        return reply.unpack() if reply is not None else None

    def _start_remote_session(self, deadline):
        """A remote desktop session for the keys and, where PipeWire runs,
        a screen cast of the virtual monitor linked to it. mutter ends both
        when this process's connection to the bus closes."""
        from gi.repository import GLib
        self.session = self._call(REMOTE_DESKTOP, "/org/gnome/Mutter/RemoteDesktop",
                                  REMOTE_DESKTOP, "CreateSession", None, "(o)")[0]
        session_id = self._call(REMOTE_DESKTOP, self.session, "org.freedesktop.DBus.Properties",
                                "Get", GLib.Variant("(ss)", (REMOTE_DESKTOP + ".Session",
                                                             "SessionId")), "(v)")[0]
        added = {}
        if self.pictures_missing is None:
            cast = self._call(SCREEN_CAST, "/org/gnome/Mutter/ScreenCast", SCREEN_CAST,
                              "CreateSession", GLib.Variant("(a{sv})", ({
                                  "remote-desktop-session-id": GLib.Variant("s", session_id)},)),
                              "(o)")[0]
            # The monitor the pointer is on, which is the only one; no
            # pointer drawn into the frames.
            stream = self._call(SCREEN_CAST, cast, SCREEN_CAST + ".Session", "RecordMonitor",
                                GLib.Variant("(sa{sv})", ("", {
                                    "cursor-mode": GLib.Variant("u", 0)})), "(o)")[0]
            # From any sender: the bus names the signal's sender by its
            # unique name, which a subscription by the well-known one misses.
            self.connection.signal_subscribe(
                None, SCREEN_CAST + ".Stream", "PipeWireStreamAdded", stream, None, 0,
                lambda _c, _s, _p, _i, _n, parameters, _d: added.update(
                    node=parameters.unpack()[0]), None)
        self._call(REMOTE_DESKTOP, self.session, REMOTE_DESKTOP + ".Session", "Start")
        # mutter makes the session's virtual keyboard with its first key,
        # and only then gives its seat a keyboard: a client that was already
        # there would lose that key while it takes the new keyboard up. So a
        # Shift goes down and up now, before any client comes.
        self._notify_key("Shift_L", True)
        self._notify_key("Shift_L", False)
        if self.pictures_missing is not None:
            return
        context = GLib.MainContext.default()
        while "node" not in added:
            if time.monotonic() >= deadline:
                raise DisplayError("mutter's screen cast named no PipeWire stream within %d s:"
                                   "\n%s" % (START_LIMIT_S, self.log_tail()))
            context.iteration(False)
            time.sleep(0.01)
        self.stream_node = added["node"]

    def _headless_picture(self):
        if self.pictures_missing is not None:
            raise DisplayError("no pictures of the headless mutter: " + self.pictures_missing)
        env = self._server_env()
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        frame = os.path.join(self.folder, "frame.rgb")
        try:
            run = subprocess.run(
                ["gst-launch-1.0", "-q", PIPEWIRE_ELEMENT, "path=%d" % self.stream_node,
                 "num-buffers=1", "!", "videoconvert", "!", "video/x-raw,format=RGB", "!",
                 "filesink", "location=" + frame],
                env=env, cwd=self.folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT, timeout=FRAME_LIMIT_S)
        except subprocess.TimeoutExpired:
            raise DisplayError("no frame of mutter's screen cast within %d s"
                               % FRAME_LIMIT_S) from None
        if run.returncode != 0:
            raise DisplayError("GStreamer took no frame of mutter's screen cast (code %d): %s"
                               % (run.returncode, run.stdout.decode(errors="replace")[-500:]))
        with open(frame, "rb") as raw:
            data = raw.read()
        os.remove(frame)
        return read_raw_frame(data, self.width, self.height)

    def _notify_key(self, name, pressed):
        from gi.repository import GLib
        method, number = key_event(name)
        self._call(REMOTE_DESKTOP, self.session, REMOTE_DESKTOP + ".Session", method,
                   GLib.Variant("(ub)", (number, pressed)))

    def key_edge(self, name, pressed):
        """Only the press, or only the release, of a key."""
        if not self.headless:
            self.xdotool("keydown" if pressed else "keyup", name)
            return
        self._notify_key(name, pressed)

    # ---- what callers use --------------------------------------------------

    def _tool_env(self):
        return dict(self.base_env, **self.x.env())

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self._tool_env(), check=True, timeout=20,
                       stdout=subprocess.DEVNULL)

    def send_keys(self, *names):
        """Types keys (xdotool's names: "F10", "alt", "Right", "Return",
        "ctrl+s") into the X server, whence the compositor passes them to
        its focused client; headless, through mutter's remote desktop
        session."""
        if not self.headless:
            self.xdotool("key", "--delay", "60", *names)
            return
        for combination in names:
            keys = combination.split("+")
            for key in keys:
                self._notify_key(key, True)
            for key in reversed(keys):
                self._notify_key(key, False)
            time.sleep(KEY_DELAY_S)

    def picture(self):
        """The compositor's output as a screen_picture.Picture."""
        if self.headless:
            return self._headless_picture()
        return screen_picture.grab_screen(self._tool_env())

    def screenshot(self, path):
        picture = self.picture()
        picture.write_png(path)
        return picture

    def stop(self):
        """Ends the remote desktop session, the compositor, PipeWire, the
        bus and the X server, and removes the compositor's runtime folder."""
        if self.connection is not None:
            try:
                if self.session is not None and self.process and self.process.poll() is None:
                    self._call(REMOTE_DESKTOP, self.session, REMOTE_DESKTOP + ".Session", "Stop",
                               timeout_s=STOP_LIMIT_S)
            except Exception:  # mutter is gone or going; the connection ends it too
                pass
            self.connection.close_sync(None)
            self.connection = None
        for process in [self.process, *reversed(self.helpers), self.bus]:
            if process is not None:
                test_session.end_process(process, STOP_LIMIT_S)
        if self.x is not None:
            self.x.stop()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def log_text(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def log_tail(self, lines=20):
        return "".join(self.log_text().splitlines(True)[-lines:])


def main():
    parser = argparse.ArgumentParser(description="Runs a command as a client of a fresh, "
                                     "nested Wayland compositor.")
    parser.add_argument("--compositor", choices=COMPOSITORS + (KWIN,))
    parser.add_argument("--folder", help="for the servers' files and logs "
                        "(default: a scratch folder, removed afterwards)")
    args, command = parse_command_line(parser)
    # The command may type into the X server it is given: headless, it gets none.
    return run_on_display(lambda folder: WaylandDisplay(folder, args.compositor,
                                                        typing_through_x=False), command,
                          args.folder, "wayland-display-")


if __name__ == "__main__":
    sys.exit(main())
