#!/usr/bin/python3
"""The real program under GNOME's compositor never gets a geometry warning.

mutter warns, and says it will end such clients in the future, when a
window's geometry does not fit what the client committed, as happens when a
program resizes its window (and so its size limits) right after showing it.
This check starts the program several times as a Wayland client of a
mutter, nested or headless (tests/support/wayland_display.py), as in a
GNOME login: with XDG_CURRENT_DESKTOP=GNOME, on a session bus where the
desktop portal with GNOME's backend runs (tests/support/gnome_session.py;
without a portal the starts run all the same, and the check says so). It
lets each start show its window and settle, and requires that mutter's log
holds no "Invalid window geometry" and that every start was still running
when it was ended.

    mutter_geometry_check.py [--starts N] PROGRAM

Exit code 0: passed; 77: skipped (no mutter or Qt Wayland plugin, for a
nested mutter no Xvfb or xdotool, or mutter cannot start here); else failed.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))

from test_session import skip  # noqa: E402
import test_session  # noqa: E402

WARNING = "Invalid window geometry"
# Waiting for a start's first frame; then how long it may still resize.
FIRST_FRAME_S = 30
SETTLE_S = 1.5
# The client's first frame: a buffer attached to a surface (libwayland's
# debug log names objects wl_surface@3 up to 1.22, wl_surface#3 from 1.23).
ATTACH = re.compile(rb"wl_surface[@#]\d+\.attach\(wl_buffer[@#]\d+")


def first_frame_shown(log_path):
    try:
        with open(log_path, "rb") as log:
            return ATTACH.search(log.read()) is not None
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--starts", type=int, default=8)
    parser.add_argument("program")
    args = parser.parse_args()
    for tool, package in (("mutter", "mutter"), ("dbus-daemon", "dbus")):
        if shutil.which(tool) is None:
            skip("%s is not installed (Debian package %s)" % (tool, package))
    from virtual_display import DisplayError
    from wayland_display import WaylandDisplay, help_text, mutter_mode
    from gnome_session import GnomeSession

    # Nested in an X server where mutter has that mode; headless it needs
    # none.
    if mutter_mode(help_text("mutter")) == "nested":
        for tool, package in (("Xvfb", "xvfb"), ("xauth", "xauth"), ("xdotool", "xdotool")):
            if shutil.which(tool) is None:
                skip("%s is not installed (Debian package %s)" % (tool, package))
    test_session.skip_without_qt_wayland()

    scratch = tempfile.mkdtemp(prefix="holelayout-mutter-")
    env = test_session.private_session_env(scratch)
    # No keys are typed, and no pictures taken.
    display = WaylandDisplay(scratch, "mutter", base_env=env, typing_through_x=False,
                             pictures=False)
    problems = []
    bus = None
    session = None
    try:
        try:
            display.start()
        except DisplayError as error:
            display.stop()
            shutil.rmtree(scratch, ignore_errors=True)
            skip("mutter could not start here: %s" % error)
        print(display.log_text().splitlines()[0] if display.log_text() else "mutter", flush=True)
        client = dict(env, **display.env())
        # The program's session bus, with the GNOME session's portal on it.
        bus, client["DBUS_SESSION_BUS_ADDRESS"] = test_session.start_session_bus(scratch, env)
        session = GnomeSession(os.path.join(scratch, "gnome-session"), client)
        session.start()
        print(session.summary(), flush=True)
        client.update(session.program_env())
        client["WAYLAND_DEBUG"] = "client"
        for start in range(1, args.starts + 1):
            before = display.log_text().count(WARNING)
            log_path = os.path.join(scratch, "start-%d.log" % start)
            with open(log_path, "wb") as log:
                program = subprocess.Popen([args.program], env=client, cwd=scratch,
                                           stdin=subprocess.DEVNULL, stdout=log,
                                           stderr=subprocess.STDOUT)
            try:
                deadline = time.monotonic() + FIRST_FRAME_S
                while not first_frame_shown(log_path):
                    if program.poll() is not None or time.monotonic() > deadline:
                        break
                    time.sleep(0.05)
                shown = first_frame_shown(log_path)
                if shown:
                    time.sleep(SETTLE_S)
                running = program.poll() is None
            finally:
                test_session.end_process(program, 5)
            warnings = display.log_text().count(WARNING) - before
            print("start %d: %s, %s, %d geometry warnings"
                  % (start, "first frame shown" if shown else "NO FRAME",
                     "running" if running else "ENDED with code %s" % program.returncode,
                     warnings), flush=True)
            if not shown or not running or warnings:
                problems.append(start)
    finally:
        if session is not None:
            session.stop()
        if bus is not None:
            # The bus and what it started: the portal's document portal and
            # permission store, dconf's writer.
            test_session.end_group(bus)
        display.stop()
        test_session.unmount_left_in(scratch)
    lines = [line for line in display.log_text().splitlines() if WARNING in line]
    if problems:
        print("FAIL: starts %s; mutter's log:\n%s" % (problems, "\n".join(lines) or
                                                     display.log_tail()))
        print("kept the scratch folder for inspection: " + scratch)
        return 1
    shutil.rmtree(scratch, ignore_errors=True)
    print("%d starts, no \"%s\" in mutter's log" % (args.starts, WARNING))
    return 0


if __name__ == "__main__":
    sys.exit(main())
