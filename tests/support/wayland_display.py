"""A private Wayland display for the tests that run the real program: a
compositor of Debian's nested in a private virtual X display.

The compositor runs as a client of its own Xvfb (tests/support/virtual_display.py)
and shows its output in one X window that covers that screen:

- mutter (GNOME's compositor) with --nested, or weston with its x11 backend
  and the pixman renderer: neither needs a GPU, a seat or a login session,
  and both run as root and as a normal user;
- keys typed into the X server (XTEST, as xdotool does) go to the
  compositor's window, and the compositor hands them to the Wayland client
  that has its keyboard focus: real key events through the compositor;
- a picture of the X screen is a picture of the compositor's output;
- its socket lies in a runtime folder of its own, 0700, inside the caller's
  folder, and clients reach it by the socket's full path, so that neither
  a desktop's Wayland display nor another test's is ever used;
- mutter gets a session bus of its own (it will not start without one), and
  its settings stay in memory.

The class mirrors VirtualDisplay: start(), stop(), env() for a client,
screenshot(path) and send_keys(*names).

    wayland_display.py [--compositor mutter|weston] [--folder DIR] -- COMMAND...

runs a command as a client of a fresh compositor.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "windows"))

import screen_picture  # noqa: E402
import test_session  # noqa: E402
from virtual_display import (DisplayError, VirtualDisplay, parse_command_line,  # noqa: E402
                             run_on_display, terminate_with_parent)

START_LIMIT_S = 30
STOP_LIMIT_S = 10
WIDTH, HEIGHT = 1280, 1024
SOCKET = "wayland-holelayout"
# The compositors tried, in this order, when none is named.
COMPOSITORS = ("mutter", "weston")


def available_compositors():
    """The compositors of COMPOSITORS installed here."""
    return [name for name in COMPOSITORS if shutil.which(name)]


def weston_renderer_option():
    # Weston 12 and later name the renderer; weston 10 has a switch.
    help_text = subprocess.run(["weston", "--help"], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, timeout=10).stdout.decode(errors="replace")
    return "--renderer=pixman" if "--renderer" in help_text else "--use-pixman"


class WaylandDisplay:
    """A compositor nested in a private Xvfb; its files and logs in folder."""

    def __init__(self, folder, compositor=None, base_env=None, width=WIDTH, height=HEIGHT):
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
        self.x_folder = os.path.join(folder, "x")
        self.runtime = os.path.join(folder, "compositor-runtime")
        self.log_path = os.path.join(folder, "%s.log" % compositor)
        self.socket_path = os.path.join(self.runtime, SOCKET)
        self.x = VirtualDisplay(self.x_folder, "%dx%dx24" % (width, height))
        self.process = None
        self.bus = None

    @property
    def name(self):
        return self.socket_path

    def env(self):
        """What a client needs to reach this compositor: its socket and Qt's
        Wayland platform. DISPLAY names the X server the compositor is
        nested in, for tools that type keys or take pictures there; the
        program, on the Wayland platform, does not use it."""
        return dict(self.x.env(), WAYLAND_DISPLAY=self.socket_path, QT_QPA_PLATFORM="wayland")

    def _server_env(self):
        env = dict(self.base_env)
        for name in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DBUS_SESSION_BUS_ADDRESS",
                     "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"):
            env.pop(name, None)
        env.update(self.x.env())
        home = os.path.join(self.folder, "compositor-home")
        env.update({
            "XDG_RUNTIME_DIR": self.runtime,
            # What mutter keeps of a session (Debian 13's writes
            # session.gvdb) goes into the scratch folder, not the home.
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
        path = os.path.join(self.folder, "weston.ini")
        with open(path, "w") as config:
            # A rate of 0 turns repeating off (wl_keyboard.repeat_info).
            config.write("[keyboard]\nrepeat-rate=0\nrepeat-delay=600000\n")
        return path

    def _command(self, settings):
        if self.compositor == "mutter":
            return ["mutter", "--nested", "--wayland", "--no-x11", "--sm-disable",
                    "--wayland-display=" + SOCKET]
        if self.compositor == "weston":
            return ["weston", "--backend=x11-backend.so", weston_renderer_option(),
                    "--width=%d" % self.width, "--height=%d" % self.height,
                    "--socket=" + SOCKET, "--config=" + settings, "--idle-time=0"]
        raise DisplayError("unknown compositor %r" % self.compositor)

    def _start_bus(self, env):
        # A session bus of the compositor's own, ended with it; its socket
        # in the compositor's runtime folder, so that none is left in /tmp.
        config = test_session.write_bus_config(self.runtime)
        ready_read, ready_write = os.pipe()
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile",
             "--print-address=%d" % ready_write],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, pass_fds=(ready_write,), start_new_session=True,
            preexec_fn=terminate_with_parent)
        os.close(ready_write)
        try:
            address = b""
            deadline = time.monotonic() + START_LIMIT_S
            while not address.endswith(b"\n") and time.monotonic() < deadline:
                chunk = os.read(ready_read, 256)
                if not chunk:
                    break
                address += chunk
        finally:
            os.close(ready_read)
        if not address.strip():
            raise DisplayError("the compositor's session bus did not start")
        return address.decode().strip()

    def start(self, timeout=START_LIMIT_S):
        if shutil.which(self.compositor) is None:
            raise DisplayError("%s is not installed" % self.compositor)
        os.makedirs(self.x_folder, exist_ok=True)
        os.makedirs(self.runtime, exist_ok=True)
        os.chmod(self.runtime, 0o700)
        self.x.start()
        try:
            env = self._server_env()
            if self.compositor == "mutter":
                env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus(env)
            settings = self._write_settings(env)
            with open(self.log_path, "ab") as log:
                self.process = subprocess.Popen(
                    self._command(settings), env=env, cwd=self.folder, stdin=subprocess.DEVNULL,
                    stdout=log, stderr=subprocess.STDOUT, start_new_session=True,
                    preexec_fn=terminate_with_parent)
            self._wait_ready(timeout)
            # The pointer in a corner of the compositor's window: the X
            # keyboard focus follows it there, and it rests away from where
            # the compositor puts windows.
            self.xdotool("mousemove", str(self.width - 1), str(self.height - 1))
        except BaseException:
            self.stop()
            raise
        print("Wayland display %s (%s, process %d) nested in %s"
              % (self.socket_path, self.compositor, self.process.pid, self.x.name), flush=True)

    def _wait_ready(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            if self.process.poll() is not None:
                raise DisplayError("%s ended at start with code %d:\n%s"
                                   % (self.compositor, self.process.returncode, self.log_tail()))
            if os.path.exists(self.socket_path) and self._has_output_window():
                return
            if time.monotonic() >= deadline:
                raise DisplayError("%s offered no display within %d s:\n%s"
                                   % (self.compositor, timeout, self.log_tail()))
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

    def _tool_env(self):
        return dict(self.base_env, **self.x.env())

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self._tool_env(), check=True, timeout=20,
                       stdout=subprocess.DEVNULL)

    def send_keys(self, *names):
        """Types keys (xdotool's names: "F10", "alt", "Right", "Return") into
        the X server, whence the compositor passes them to its focused
        client."""
        self.xdotool("key", "--delay", "60", *names)

    def picture(self):
        """The compositor's output as a screen_picture.Picture."""
        return screen_picture.grab_screen(self._tool_env())

    def screenshot(self, path):
        picture = self.picture()
        picture.write_png(path)
        return picture

    def stop(self):
        """Ends the compositor, its bus and the X server, and removes the
        compositor's runtime folder."""
        for process in (self.process, self.bus):
            if process is not None:
                test_session.end_process(process, STOP_LIMIT_S)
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
    parser.add_argument("--compositor", choices=COMPOSITORS)
    parser.add_argument("--folder", help="for the servers' files and logs "
                        "(default: a scratch folder, removed afterwards)")
    args, command = parse_command_line(parser)
    return run_on_display(lambda folder: WaylandDisplay(folder, args.compositor), command,
                          args.folder, "wayland-display-")


if __name__ == "__main__":
    sys.exit(main())
