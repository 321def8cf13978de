"""What a GNOME login gives the programs of its session, for the tests that
run the real program under GNOME's compositor (mutter): the desktop portal
(xdg-desktop-portal) on the session bus with GNOME's own backend
(xdg-desktop-portal-gnome) and GTK's beside it, as GNOME chooses them;
GNOME's settings in dconf, inside the run's throw-away home; and
XDG_CURRENT_DESKTOP=GNOME for the programs.

- The portal's programs are started here, on the caller's session bus,
  before any program asks for them (the bus would start them itself on the
  first question, but then with whatever desktop the bus was started in),
  and ended by stop(); their logs lie in the caller's folder. What the
  portal itself starts through the bus (its permission store, its document
  portal) ends with the bus.
- GNOME's backend runs here without GNOME Shell: version 43 (Debian 12)
  offers all its portals, and only those that ask the shell fail; 48
  (Debian 13) says "Non-compatible display server, exposing settings only".
  Its settings portal, the one Qt reads, works in both.
- Where GNOME's backend is not installed or ends at start, the session goes
  on with GTK's (xdg-desktop-portal-gtk), and settings_source says so; with
  neither, or without the portal itself, missing says why, and nothing runs.
- A setting is written as GNOME's own settings panel writes it, through
  GSettings into dconf (gsettings set), and the portal hands the change on
  to the programs that listen (SettingChanged).
- Qt, with XDG_CURRENT_DESKTOP=GNOME, loads its GTK 3 platform theme where
  that is installed, and GTK then joins the accessibility bus as a second
  application of the program's name and process, with no windows:
  program_application() finds Qt's.

The session's programs get the caller's environment; dconf's writer, which
the bus starts, has the bus's: both must name the same XDG_CONFIG_HOME and
XDG_RUNTIME_DIR, as they do when the bus was started in the caller's home.
"""

import glob
import os
import shutil
import signal
import subprocess
import time

import test_session

START_LIMIT_S = 30
STOP_LIMIT_S = 5
CALL_TIMEOUT_MS = 5000
POLL_S = 0.05

PORTAL_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
BACKEND_SETTINGS = "org.freedesktop.impl.portal.Settings"
# The backends in GNOME's order (gnome-portals.conf: default=gnome;gtk;):
# short name, bus name, Debian package.
BACKENDS = (
    ("gnome", "org.freedesktop.impl.portal.desktop.gnome", "xdg-desktop-portal-gnome"),
    ("gtk", "org.freedesktop.impl.portal.desktop.gtk", "xdg-desktop-portal-gtk"),
)
# What every backend's settings portal answers, and what the colour-scheme
# case reads.
APPEARANCE = "org.freedesktop.appearance"
COLOUR_SCHEME_KEY = "color-scheme"
# GNOME's choice of backends, which GNOME's session package installs as
# gnome-portals.conf; without it the portal (1.18 on) falls back to the
# backends' UseIn keys, warning that they are deprecated.
PORTALS_CONF = "[preferred]\ndefault=gnome;gtk;\n"


def service_program(bus_name):
    """The program that the session bus starts for a name, from its service
    file (Exec=), or None when none is installed."""
    folders = os.environ.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share"
    for folder in folders.split(":"):
        path = os.path.join(folder, "dbus-1", "services", bus_name + ".service")
        try:
            with open(path) as service:
                for line in service:
                    if line.startswith("Exec="):
                        program = line[len("Exec="):].split()[0]
                        return program if os.access(program, os.X_OK) else None
        except OSError:
            continue
    return None


def package_version(package):
    """The installed Debian package's version, or "" where dpkg cannot say."""
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              timeout=20).stdout.decode().strip()
    except (OSError, subprocess.TimeoutExpired):
        return ""


def named(package):
    version = package_version(package)
    return "%s %s" % (package, version) if version else package


def dconf_missing():
    """Why GSettings cannot keep its settings in dconf here, or None."""
    if shutil.which("gsettings") is None:
        return "gsettings is not installed (Debian package libglib2.0-bin)"
    if not glob.glob("/usr/lib/*/gio/modules/libdconfsettings.so"):
        return "GSettings' dconf module is not installed (Debian package dconf-gsettings-backend)"
    if service_program("ca.desrt.dconf") is None:
        return "dconf's writer is not installed (Debian package dconf-service)"
    return None


def program_application(app_name, process):
    """The program's Qt application on the accessibility bus, or None while
    it is not there yet. Beside it may stand GTK's, of the same name and
    process, which Qt's GTK 3 theme brings along."""
    import pyatspi
    from gi.repository import GLib
    from atspi_driver import children
    if process.poll() is not None:
        raise AssertionError("the program ended at start with code %d" % process.returncode)
    for app in children(pyatspi.Registry.getDesktop(0)):
        try:
            if (app.name == app_name and app.get_process_id() == process.pid
                    and app.get_toolkit_name() == "Qt"):
                return app
        except GLib.Error:
            continue
    return None


class GnomeSession:
    """The portal and its backends on the session bus that env names
    (DBUS_SESSION_BUS_ADDRESS), their logs in folder. start() never raises
    for what is not installed or does not start: missing then says why, and
    the session has no portal."""

    def __init__(self, folder, env):
        self.folder = folder
        self.env = dict(env, XDG_CURRENT_DESKTOP="GNOME")
        self.config_home = self.env["XDG_CONFIG_HOME"]
        self.processes = []
        self.connection = None
        self.missing = None
        self.store_missing = None
        self.portal_description = None
        # The backend whose settings the portal hands out, and what became
        # of GNOME's where that is GTK's.
        self.settings_backend = None
        self.settings_source = None
        self.notes = []

    # ---- what callers use ----------------------------------------------------

    def program_env(self):
        """What a program of the session gets: the desktop's name and, where
        dconf is there, GNOME's settings store in the session's home."""
        env = {"XDG_CURRENT_DESKTOP": "GNOME"}
        if self.store_missing is None:
            env.update({"GSETTINGS_BACKEND": "dconf", "XDG_CONFIG_HOME": self.config_home})
        return env

    def summary(self):
        if self.missing:
            return "GNOME session without the desktop portal: " + self.missing
        return "GNOME session: %s; %s" % (self.portal_description, self.settings_source)

    def set_setting(self, schema, key, value):
        """Writes a setting as GNOME's settings panel does; it is in dconf
        once this returns."""
        self._gsettings("set", schema, key, value)

    def reset_setting(self, schema, key):
        self._gsettings("reset", schema, key)

    def portal_setting(self, namespace, key):
        """What the portal answers a program that reads a setting."""
        from gi.repository import GLib
        return self._call(PORTAL_NAME, SETTINGS, "Read",
                          GLib.Variant("(ss)", (namespace, key)))[0]

    def wait_for_portal_setting(self, namespace, key, value, limit=START_LIMIT_S):
        """Until the portal hands out the value; raises AssertionError, with
        what it said last, if it does not within limit seconds."""
        deadline = time.monotonic() + limit
        while True:
            answer = self.portal_setting(namespace, key)
            if answer == value:
                return
            if time.monotonic() >= deadline:
                raise AssertionError("the desktop portal still answers %r for %s %s, not %r, "
                                     "%d s after the change"
                                     % (answer, namespace, key, value, limit))
            time.sleep(POLL_S)

    # ---- start and stop --------------------------------------------------------

    def start(self):
        os.makedirs(self.folder, exist_ok=True)
        self.store_missing = dconf_missing()
        if self.store_missing is None:
            self.env["GSETTINGS_BACKEND"] = "dconf"
        portal = service_program(PORTAL_NAME)
        if portal is None:
            self.missing = ("the desktop portal is not installed (Debian package "
                            "xdg-desktop-portal)")
            return
        address = self.env.get("DBUS_SESSION_BUS_ADDRESS")
        if not address:
            self.missing = "the session has no bus (DBUS_SESSION_BUS_ADDRESS)"
            return
        try:
            import gi
            gi.require_version("Gio", "2.0")
            from gi.repository import Gio
        except (ImportError, ValueError) as error:
            self.missing = ("the session's bus is reached through GLib's Python binding "
                            "(Debian package python3-gi), which is not importable here: %s"
                            % error)
            return
        self._write_portals_conf()
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self._update_activation_environment()
        started = 0
        for _, bus_name, package in BACKENDS:
            why = self._start_backend(bus_name, package)
            if why is None:
                started += 1
            else:
                self.notes.append(why)
        if not started:
            self.missing = "no backend of the desktop portal starts: " + "; ".join(self.notes)
            return
        front = self._start(portal, "xdg-desktop-portal")
        why = self._wait_for_name(PORTAL_NAME, front, "the desktop portal")
        if why is None:
            why = self._wait_for_settings(front)
        if why is not None:
            self.missing = why
            return
        self.portal_description = "the desktop portal %s" % named("xdg-desktop-portal")
        self._find_settings_backend()

    def _update_activation_environment(self):
        """What the bus starts by itself from now on (the portal's document
        portal and permission store, dconf's writer, a backend of another
        desktop that the portal asks for its settings) gets the session's
        desktop and displays, as GNOME's session hands them to the bus.

        The accessibility bus starts before that, with the environment the
        bus was started in: the tests type keys through its registry into
        the X server they run in, and at-spi2-core's registry types into no
        X server once it is given a Wayland display."""
        from gi.repository import GLib
        try:
            self.connection.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                      "GetAddress", None, GLib.VariantType("(s)"), 0,
                                      CALL_TIMEOUT_MS, None)
        except GLib.Error:  # no accessibility bus: the callers find none either
            pass
        names = ["XDG_CURRENT_DESKTOP", "WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY"]
        if self.store_missing is None:
            names.append("GSETTINGS_BACKEND")
        variables = {name: self.env[name] for name in names if self.env.get(name)}
        self.connection.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "UpdateActivationEnvironment", GLib.Variant("(a{ss})", (variables,)), None, 0,
            CALL_TIMEOUT_MS, None)

    def _write_portals_conf(self):
        folder = os.path.join(self.config_home, "xdg-desktop-portal")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "gnome-portals.conf"), "w") as conf:
            conf.write(PORTALS_CONF)

    def _start(self, program, label):
        log = open(os.path.join(self.folder, label + ".log"), "ab")
        try:
            process = subprocess.Popen(
                [program], env=self.env, cwd=self.folder, stdin=subprocess.DEVNULL,
                stdout=log, stderr=subprocess.STDOUT,
                preexec_fn=test_session.with_parent_death_signal(signal.SIGTERM))
        finally:
            log.close()
        process.label = label
        self.processes.append(process)
        return process

    def _start_backend(self, bus_name, package):
        """Starts one backend; None once it holds its name, else why not."""
        program = service_program(bus_name)
        if program is None:
            return "%s is not installed (Debian package %s)" % (package, package)
        process = self._start(program, package)
        return self._wait_for_name(bus_name, process, package)

    def _wait_for_name(self, bus_name, process, what):
        deadline = time.monotonic() + START_LIMIT_S
        while not self._has_owner(bus_name):
            if process.poll() is not None:
                return "%s ended at start with code %d: %s" % (what, process.returncode,
                                                               self.log_tail(process.label))
            if time.monotonic() >= deadline:
                return "%s took no name on the bus within %d s: %s" % (
                    what, START_LIMIT_S, self.log_tail(process.label))
            time.sleep(POLL_S)
        return None

    def _wait_for_settings(self, front):
        """The portal answers its first question about settings once it has
        asked its backends."""
        from gi.repository import GLib
        deadline = time.monotonic() + START_LIMIT_S
        while True:
            try:
                self.portal_setting(APPEARANCE, COLOUR_SCHEME_KEY)
                return None
            except GLib.Error as error:
                last = error.message
            if front.poll() is not None or time.monotonic() >= deadline:
                return "the desktop portal answers no question about settings: %s; %s" % (
                    last, self.log_tail(front.label))
            time.sleep(POLL_S)

    def _find_settings_backend(self):
        """The first backend, in GNOME's order, that answers for the colour
        scheme: the one whose settings the portal hands out (whether started
        here or, where ours ended, by the portal through the bus)."""
        from gi.repository import GLib
        for short, bus_name, package in BACKENDS:
            try:
                self._call(bus_name, BACKEND_SETTINGS, "Read",
                           GLib.Variant("(ss)", (APPEARANCE, COLOUR_SCHEME_KEY)))
            except GLib.Error as error:
                if self._has_owner(bus_name):
                    self.notes.append("%s answers no settings: %s" % (package, error.message))
                continue
            self.settings_backend = short
            if short == "gnome":
                self.settings_source = "settings from GNOME's backend %s" % named(package)
            else:
                self.settings_source = ("settings from GTK's backend %s, since GNOME's serves "
                                        "none: %s" % (named(package), "; ".join(self.notes)))
            return
        self.settings_source = "no backend answers for the settings: " + "; ".join(self.notes)

    def stop(self):
        for process in reversed(self.processes):
            test_session.end_process(process, STOP_LIMIT_S)
        self.processes = []
        if self.connection is not None:
            self.connection.close_sync(None)
            self.connection = None

    # ---- helpers ---------------------------------------------------------------

    def _gsettings(self, *arguments):
        if self.store_missing is not None:
            raise AssertionError("no GNOME settings store: " + self.store_missing)
        run = subprocess.run(["gsettings", *arguments], env=self.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        if run.returncode != 0:
            raise AssertionError("gsettings %s failed (code %d): %s" % (
                " ".join(arguments), run.returncode, run.stdout.decode(errors="replace")))

    def _has_owner(self, bus_name):
        from gi.repository import GLib
        return self.connection.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", GLib.Variant("(s)", (bus_name,)), GLib.VariantType("(b)"), 0,
            CALL_TIMEOUT_MS, None).unpack()[0]

    def _call(self, bus_name, interface, method, arguments):
        # Never through the bus's own start of a program: a portal or
        # backend that has gone must not come back with the bus's desktop.
        from gi.repository import Gio, GLib
        return self.connection.call_sync(bus_name, PORTAL_PATH, interface, method, arguments,
                                         GLib.VariantType("(v)"), Gio.DBusCallFlags.NO_AUTO_START,
                                         CALL_TIMEOUT_MS, None).unpack()

    def log_tail(self, label, lines=8):
        try:
            with open(os.path.join(self.folder, label + ".log"), errors="replace") as log:
                return "".join(log.readlines()[-lines:]).strip() or "(an empty log)"
        except OSError:
            return "(no log)"
