"""Keys, mouse and windows of an X display, through xdotool, as a user
would work them: typed keys go to the window with the keyboard focus, which
on a display without a window manager is the one under the pointer or the
one the program made active."""

import re
import subprocess
import time

POLL_S = 0.05


class WaitTimeout(AssertionError):
    pass


def wait_for(what, probe, timeout):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WaitTimeout("gave up after %.0f s waiting for %s" % (timeout, what))
        time.sleep(POLL_S)


class XInput:
    def __init__(self, env, step_timeout=20):
        self.env = env
        self.step_timeout = step_timeout

    def xdotool(self, *arguments, check=True, timeout=None):
        result = subprocess.run(["xdotool", *arguments], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=timeout or self.step_timeout)
        if check and result.returncode != 0:
            raise AssertionError("xdotool %s failed with %d: %s" % (
                " ".join(arguments), result.returncode, result.stderr.decode(errors="replace")))
        return result.stdout.decode(errors="replace")

    # ---- windows -------------------------------------------------------

    def windows(self, title):
        """The mapped windows whose title is exactly title."""
        for attempt in range(10):
            result = subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                timeout=self.step_timeout)
            # Exit code 1 with nothing said: none found. A window that goes
            # while the search looks at it makes an X error instead: the
            # answer is incomplete, so ask again.
            if result.returncode == 0 or not result.stderr.strip():
                return [int(line) for line in result.stdout.split()]
            time.sleep(POLL_S)
        raise AssertionError("xdotool search keeps failing: %s"
                             % result.stderr.decode(errors="replace"))

    def wait_window(self, title, timeout, count=1):
        """Waits until count windows of that title are mapped; the newest."""
        if count == 1:
            # xdotool waits itself, looking again whenever windows change.
            try:
                result = subprocess.run(
                    ["xdotool", "search", "--sync", "--onlyvisible", "--name",
                     "^%s$" % re.escape(title)], env=self.env, stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE, timeout=timeout)
            except subprocess.TimeoutExpired:
                raise WaitTimeout("gave up after %.0f s waiting for a window titled %r"
                                  % (timeout, title)) from None
            found = [int(line) for line in result.stdout.split()]
            if result.returncode == 0 and found:
                return found[-1]
        found = wait_for("%d window(s) titled %r" % (count, title),
                         lambda: (lambda w: w if len(w) >= count else None)(self.windows(title)),
                         timeout)
        return found[-1]

    def wait_gone(self, title, timeout, count=0):
        wait_for("at most %d window(s) titled %r" % (count, title),
                 lambda: len(self.windows(title)) <= count, timeout)

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        out = self.xdotool("getwindowgeometry", "--shell", str(window))
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    # ---- pointer and keys ------------------------------------------------

    def point_at(self, window):
        """Puts the pointer over the middle of the window, so that its keys
        reach it."""
        x, y, width, height = self.geometry(window)
        self.xdotool("mousemove", str(x + width // 2), str(y + height // 2))

    def click(self, x, y):
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", "--delay", "40", *keys)

    def type(self, text):
        self.xdotool("type", "--clearmodifiers", "--delay", "8", text,
                     timeout=self.step_timeout + len(text) * 0.05)
