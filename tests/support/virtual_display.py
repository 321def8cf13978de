"""A private virtual X display (Xvfb) for the tests that run the real program.

The server is started directly rather than through xvfb-run, so that:

- it never resets (-noreset). By default an X server resets whenever its last
  client leaves, and at that moment it drops every client whose connection it
  has accepted but not yet set up: a program that connects just as the
  display probe or the accessibility bus launcher leaves is refused ("could
  not connect to display");
- it picks a free display number itself and names it once it accepts
  clients (-displayfd): no race for a number with other servers, no probe;
- only holders of its cookie may connect (a wildcard entry in an authority
  file of the caller's folder, so that it fits whatever number is chosen);
- it is ended with SIGTERM and waited for, so that it removes its socket in
  /tmp/.X11-unix (picking its own number, it takes no /tmp/.X*-lock); it
  also gets SIGTERM when its starter dies.

As a command it runs another command on a fresh display, as xvfb-run does:

    virtual_display.py [--screen WxHxD] [--folder DIR] -- COMMAND...
"""

import argparse
import os
import secrets
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# The session helpers and the screen's pictures (screen_picture.py) lie
# beside this file.
sys.path.insert(0, str(Path(__file__).resolve().parent))

import test_session  # noqa: E402

START_LIMIT_S = 30
STOP_LIMIT_S = 10
SCREEN = "1280x1024x24"


class DisplayError(RuntimeError):
    pass


# Runs in a server before exec: SIGTERM (which the server cleans up after)
# once the process that started it is gone, however it ended.
terminate_with_parent = test_session.with_parent_death_signal(signal.SIGTERM)


class VirtualDisplay:
    """Xvfb on a free display number; its authority file and log in folder."""

    def __init__(self, folder, screen=SCREEN):
        self.folder = folder
        self.screen = screen
        self.authority = os.path.join(folder, "Xauthority")
        self.log_path = os.path.join(folder, "xvfb.log")
        self.process = None
        self.number = None

    @property
    def name(self):
        return ":%d" % self.number

    def env(self):
        """What a client needs to reach this display."""
        return {"DISPLAY": self.name, "XAUTHORITY": self.authority}

    def write_authority(self):
        # xauth's numeric form: family ffff (any host), no display number,
        # so the one entry serves the server and whatever number it takes.
        protocol = b"MIT-MAGIC-COOKIE-1"
        cookie = secrets.token_hex(16)
        entry = "ffff 0000  0000  %04x %s %04x %s\n" % (
            len(protocol), protocol.hex(), len(cookie) // 2, cookie)
        open(self.authority, "wb").close()
        subprocess.run(["xauth", "-q", "-f", self.authority, "nmerge", "-"], input=entry.encode(),
                       check=True, timeout=10)

    def start(self, timeout=START_LIMIT_S):
        self.write_authority()
        ready_read, ready_write = os.pipe()
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen(
                # Keys do not repeat (-ardelay: ten minutes): a test that
                # holds a key down means one press, however slow the program.
                ["Xvfb", "-displayfd", str(ready_write), "-noreset", "-nolisten", "tcp",
                 "-ardelay", "600000", "-auth", self.authority, "-screen", "0", self.screen],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                pass_fds=(ready_write,), start_new_session=True,
                preexec_fn=terminate_with_parent)
        os.close(ready_write)
        try:
            self.number = self._read_number(ready_read, timeout)
        except DisplayError:
            self.stop()
            raise
        finally:
            os.close(ready_read)
        print("virtual display %s, Xvfb process %d, in %s"
              % (self.name, self.process.pid, self.folder), flush=True)

    def _read_number(self, ready, timeout):
        deadline = time.monotonic() + timeout
        text = b""
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([ready], [], [], left)[0]:
                raise DisplayError("Xvfb named no display within %d s:\n%s"
                                   % (timeout, self.log_tail()))
            chunk = os.read(ready, 64)
            if not chunk:
                self.process.wait(timeout=STOP_LIMIT_S)
                raise DisplayError("Xvfb ended at start with code %d:\n%s"
                                   % (self.process.returncode, self.log_tail()))
            text += chunk
        return int(text)

    def stop(self):
        """Ends the server and waits for it; removes its socket itself
        only when it could not (killed, or hanging on the way out)."""
        if self.process is None:
            return
        test_session.end_process(self.process, STOP_LIMIT_S)
        if self.number is not None:
            self._remove_files_left()

    def _remove_files_left(self):
        # With -displayfd the server takes no lock file; its socket file is
        # stale once nothing listens on it.
        path = "/tmp/.X11-unix/X%d" % self.number
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            probe.connect(path)
        except ConnectionRefusedError:
            os.remove(path)
        except OSError:
            pass
        finally:
            probe.close()

    def send_keys(self, *names):
        """Types keys (xdotool's names: "F10", "alt", "Right", "Return") as
        real key events of the X server (XTEST), to the focused window."""
        subprocess.run(["xdotool", "key", "--delay", "60", *names],
                       env=dict(os.environ, **self.env()), check=True, timeout=20,
                       stdout=subprocess.DEVNULL)

    def screenshot(self, path):
        """Writes a PNG picture of the whole screen; returns the picture
        (tests/support/screen_picture.py)."""
        import screen_picture
        picture = screen_picture.grab_screen(dict(os.environ, **self.env()))
        picture.write_png(path)
        return picture

    def log_tail(self, lines=20):
        try:
            with open(self.log_path, errors="replace") as log:
                return "".join(log.readlines()[-lines:])
        except OSError:
            return ""


def main():
    parser = argparse.ArgumentParser(description="Runs a command on a fresh virtual X display.")
    parser.add_argument("--screen", default=SCREEN, help="WIDTHxHEIGHTxDEPTH (%(default)s)")
    parser.add_argument("--folder", help="for the authority file and the server's log "
                        "(default: a scratch folder, removed afterwards)")
    args, command = parse_command_line(parser)
    if shutil.which("Xvfb") is None or shutil.which("xauth") is None:
        print("Xvfb and xauth are needed (Debian packages xvfb and xauth)", file=sys.stderr)
        return 2
    return run_on_display(lambda folder: VirtualDisplay(folder, args.screen), command,
                          args.folder, "virtual-display-")


def parse_command_line(parser):
    """Parses the options of parser and then the command to run: returns
    both, the command without a leading "--"."""
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    return args, command


def run_on_display(make_display, command, folder=None, prefix="display-"):
    """Runs command as a client of make_display(folder), started here and
    stopped afterwards, and returns its exit code (1 when the display does
    not start). Without a folder, a scratch folder of the prefix holds the
    servers' files and is removed at the end."""
    scratch = None if folder else tempfile.mkdtemp(prefix=prefix)
    test_session.leave_on_signals()
    display = None
    child = None
    try:
        display = make_display(folder or scratch)
        display.start()
        child = subprocess.Popen(command, env=dict(os.environ, **display.env()))
        return child.wait()
    except DisplayError as error:
        print(error, file=sys.stderr)
        return 1
    finally:
        test_session.ignore_signals()
        if child is not None:
            test_session.end_process(child, STOP_LIMIT_S)
        if display is not None:
            display.stop()
        if scratch is not None:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
