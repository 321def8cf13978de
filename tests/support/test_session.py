"""What every test that runs the real program on a private display shares:
reporting a skip, the checks for pyatspi and Qt's Wayland plugin, a scratch
home with the session's variables, a private session bus whose socket stays
in the scratch folder, the outer run's signals, the inner run's guards,
ending a process or a whole process group, and undoing what a run's
programs mounted in its scratch folder.
"""

import ctypes
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

# The exit code that CTest reads as a skip (SKIP_RETURN_CODE).
SKIP = 77
# The signals that end an outer run early, each through its clean-up.
ENDING_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)

# What would let the caller's desktop leak into a run: a display, a bus, a
# platform plugin chosen for offscreen tests, a desktop's name, a language.
DESKTOP_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                     "AT_SPI_BUS_ADDRESS", "XAUTHORITY", "QT_QPA_PLATFORM",
                     "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "SESSION_MANAGER",
                     "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "LANGUAGE")


def skip(reason):
    print("SKIP: " + reason, flush=True)
    sys.exit(SKIP)


def skip_without_qt_wayland():
    if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland*.so"):
        skip("Qt's Wayland platform plugin is not installed (Debian package qt6-wayland)")


def pyatspi_missing():
    """Why pyatspi cannot be imported here, or None when it can."""
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi  # noqa: F401
    except (ImportError, ValueError) as error:
        return str(error)
    return None


def write_font_config(folder):
    """The system's font settings, with DejaVu Sans (fonts-dejavu-core) as
    the sans-serif face above all: the README's picture and the test's
    expectations were drawn with it, whatever else the machine has (KDE's
    platform theme brings the Noto faces, which fontconfig then prefers).
    Returns the file's path, for FONTCONFIG_FILE."""
    path = os.path.join(folder, "fonts.conf")
    with open(path, "w") as config:
        config.write(
            '<?xml version="1.0"?>\n'
            '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
            "<fontconfig>\n"
            '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
            '  <alias binding="strong">\n'
            "    <family>sans-serif</family>\n"
            "    <prefer><family>DejaVu Sans</family></prefer>\n"
            "  </alias>\n"
            "</fontconfig>\n")
    return path


def private_home_env(scratch):
    """Makes a home and a 0700 runtime folder in scratch; returns the
    variables that point a session at them, with the C locale."""
    home = os.path.join(scratch, "home")
    runtime = os.path.join(scratch, "runtime")
    config, cache, data = (os.path.join(home, ".config"), os.path.join(home, ".cache"),
                           os.path.join(home, ".local", "share"))
    for folder in (home, runtime, config, cache, data):
        os.makedirs(folder, exist_ok=True)
    os.chmod(runtime, 0o700)
    return {
        "FONTCONFIG_FILE": write_font_config(scratch),
        "HOME": home,
        "XDG_CONFIG_HOME": config,
        "XDG_CACHE_HOME": cache,
        "XDG_DATA_HOME": data,
        "XDG_RUNTIME_DIR": runtime,
        "TMPDIR": scratch,
        "LC_ALL": "C.UTF-8",
        "LANG": "C.UTF-8",
    }


def private_session_env(scratch):
    """This process's environment without DESKTOP_VARIABLES, pointed at a
    private home in scratch (private_home_env)."""
    env = {name: value for name, value in os.environ.items() if name not in DESKTOP_VARIABLES}
    env.update(private_home_env(scratch))
    return env


def write_bus_config(folder):
    """A session bus's settings: the usual ones, but its socket in folder
    rather than in /tmp, so that nothing is left there even if the bus is
    killed. Returns the file's path."""
    path = os.path.join(folder, "session-bus.conf")
    with open(path, "w") as config:
        config.write(
            '<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"\n'
            ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
            "<busconfig>\n"
            "  <type>session</type>\n"
            "  <keep_umask/>\n"
            "  <listen>unix:dir=%s</listen>\n"
            "  <auth>EXTERNAL</auth>\n"
            "  <standard_session_servicedirs/>\n"
            '  <policy context="default">\n'
            '    <allow send_destination="*" eavesdrop="true"/>\n'
            '    <allow eavesdrop="true"/>\n'
            '    <allow own="*"/>\n'
            "  </policy>\n"
            "</busconfig>\n" % folder)
    return path


def start_session_bus(folder, env, limit_s=30):
    """A session bus of its own (write_bus_config in folder), in a process
    group of its own that the programs it starts share, and ended with its
    starter. Returns the process and the bus's address; RuntimeError if it
    names none within limit_s seconds."""
    config = write_bus_config(folder)
    ready_read, ready_write = os.pipe()
    bus = subprocess.Popen(
        ["dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile",
         "--print-address=%d" % ready_write],
        env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, pass_fds=(ready_write,), start_new_session=True,
        preexec_fn=with_parent_death_signal(signal.SIGTERM))
    os.close(ready_write)
    try:
        address = b""
        deadline = time.monotonic() + limit_s
        while not address.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(ready_read, 256)
            if not chunk:
                break
            address += chunk
    finally:
        os.close(ready_read)
    if not address.strip():
        end_process(bus, 5)
        raise RuntimeError("the session bus did not start")
    return bus, address.decode().strip()


def leave_on_signals():
    """SIGTERM, SIGINT and SIGHUP raise SystemExit(128 + signal), so that
    the run's finally blocks still end what it started."""
    def on_signal(number, _frame):
        raise SystemExit(128 + number)

    for number in ENDING_SIGNALS:
        signal.signal(number, on_signal)


def ignore_signals():
    """A second signal must not cut the clean-up short."""
    for number in ENDING_SIGNALS:
        signal.signal(number, signal.SIG_IGN)


def with_parent_death_signal(number):
    """A preexec_fn: the child gets the signal once the process that started
    it is gone, however that ended."""
    def preexec():
        pr_set_pdeathsig = 1
        ctypes.CDLL(None, use_errno=True).prctl(pr_set_pdeathsig, number)
    return preexec


def end_process(process, limit):
    """SIGTERM, and SIGKILL if it has not ended within limit seconds."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def end_group(group, limit=5):
    """Ends every process of the group that group leads. Each gets the time
    to clean up after itself before whatever is left is killed."""
    try:
        os.killpg(group.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        group.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        pass
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            os.killpg(group.pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.05)
    try:
        os.killpg(group.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def mounts_in(folder):
    """The mount points inside folder, deepest first, as /proc/self/mountinfo
    lists them (its octal escapes undone)."""
    folder = os.path.realpath(folder)
    points = []
    try:
        with open("/proc/self/mountinfo") as info:
            for line in info:
                point = re.sub(r"\\([0-7]{3})", lambda m: chr(int(m.group(1), 8)),
                               line.split()[4])
                if point.startswith(folder + os.sep):
                    points.append(point)
    except OSError:
        return []
    return sorted(points, key=len, reverse=True)


def unmount_left_in(folder):
    """Detaches whatever a run's programs mounted inside its scratch folder
    and left there when they were ended (the desktop portal's document
    portal mounts its FUSE file system in the runtime folder, and its
    watchdog takes it away only a moment after the portal has gone), so
    that the folder can be removed. Returns the mount points it found."""
    points = mounts_in(folder)
    for point in points:
        for command in (["fusermount3", "-u", "-z", point], ["fusermount", "-u", "-z", point],
                        ["umount", "-l", point]):
            if shutil.which(command[0]) is None:
                continue
            if subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=20).returncode == 0:
                break
    return points


def abandon(reason, code, running):
    """Kills the programs still running and leaves at once, skipping every
    clean-up: for the ways out of an inner run that cannot wait."""
    print("\nABORT: " + reason, flush=True)
    for process in running:
        if process.poll() is None:
            process.kill()
    os._exit(code)


def guard_inner_run(limit_s, outer_pid, running):
    """Every way out of an inner run kills its programs (the list running)
    first: its cases running over limit_s, a SIGTERM or SIGINT from the
    outer run and the outer run's death (CTest kills it at its timeout)
    all end the whole run at once. signal.alarm(0) lifts the limit."""
    signal.signal(signal.SIGALRM, lambda n, f: abandon(
        "the cases did not end within %d s" % limit_s, 1, running))
    signal.alarm(limit_s)
    signal.signal(signal.SIGTERM, lambda n, f: abandon("ended by SIGTERM", 128 + n, running))
    signal.signal(signal.SIGINT, lambda n, f: abandon("ended by SIGINT", 128 + n, running))

    def watch_outer_run():
        while True:
            time.sleep(0.5)
            try:
                os.kill(outer_pid, 0)
            except ProcessLookupError:
                abandon("the outer run has gone", 1, running)

    threading.Thread(target=watch_outer_run, daemon=True).start()
