"""Wine as tools/windows/wine-env.sh finds it and sets it up, for the Python
tests that run the Windows build under Wine.

That script is the one place that says which loader and server are used and
what Wine's environment is (the prefix, WINEDEBUG, WINEDLLOVERRIDES, no
TMPDIR, ...); the bash scripts source it, and this module runs it in bash and
takes over what it did, so that a test cannot set Wine up otherwise.

    find(env)                 the loader and server (raises Missing)
    setup(prefix, env)        the same, with env as Wine is to see it for the
                              prefix: env changed as wine_environment changes
                              its caller's environment
    server_socket(prefix)     where the prefix's server listens
    forget_server_folder(env) wine_forget_server_folder, once the server has
                              ended: nothing of it is left in /tmp
"""

import os
import subprocess
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "tools" / "windows" / "wine-env.sh"

# wine_find's failure: Wine is not there.
_MISSING = 77

# Writes, each entry ended by a NUL: the environment as bash hands it on
# before the script is sourced, an empty entry, the loader and the server,
# an empty entry, and the environment after wine_environment (without a
# prefix, after wine_find alone). What bash adds itself (PWD, SHLVL, _) is
# in both and so in no change.
_READ = r'''
env -0
printf '\0'
source "$0" || exit 1
wine_find || exit 77
printf '%s\0%s\0\0' "$wine" "$wineserver"
if [ -n "$1" ]; then
    wine_environment "$1" || exit 1
fi
env -0
'''


class Missing(Exception):
    """Wine is not installed; the message says which packages it needs."""


class Wine:
    def __init__(self, loader, server, env):
        self.loader = loader
        self.server = server
        self.env = env


def _run(script, arguments, env):
    return subprocess.run(["bash", "-c", script, str(SCRIPT), *arguments], env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)


def _entries(block):
    found = {}
    for entry in block.split(b"\0"):
        if entry:
            name, _equals, value = entry.partition(b"=")
            found[os.fsdecode(name)] = os.fsdecode(value)
    return found


def setup(prefix=None, env=None):
    """Wine's loader and server, and with a prefix the environment for it:
    env (default: this process's) with what wine_environment exported and
    unset. The prefix is made when missing."""
    base = dict(os.environ if env is None else env)
    result = _run(_READ, [str(prefix) if prefix is not None else ""], base)
    errors = result.stderr.decode(errors="replace").strip()
    if result.returncode == _MISSING:
        raise Missing(errors or "Wine is not installed")
    if result.returncode != 0:
        raise RuntimeError("%s: setting up Wine failed with %d: %s"
                           % (SCRIPT, result.returncode, errors))
    # Environment entries are never empty, so two NULs in a row end a part.
    before, found, after = result.stdout.split(b"\0\0", 2)
    loader, server = (os.fsdecode(part) for part in found.split(b"\0"))
    before, after = _entries(before), _entries(after)
    for name in before.keys() - after.keys():
        base.pop(name, None)
    for name, value in after.items():
        if before.get(name) != value:
            base[name] = value
    return Wine(loader, server, base)


def find(env=None):
    """Wine's loader and server, as (loader, server)."""
    wine = setup(None, env)
    return wine.loader, wine.server


def server_socket(prefix):
    """The socket that the prefix's server listens on. Debian's Wine (8 of
    Debian 12, 10 of Debian 13) makes a folder wine-XXXXXX in /tmp for the
    prefix's server, names it in the prefix's file wineserver, and keeps
    using it while that file is there; the server's folder in it is named
    by the prefix folder's device and inode. Another Wine uses /tmp/.wine-UID
    for every prefix. TMPDIR, which would move it, is never set for Wine
    (wine-env.sh)."""
    try:
        with open(os.path.join(prefix, "wineserver")) as f:
            name = f.read().strip()
    except OSError:
        name = ".wine-%d" % os.getuid()
    stat = os.stat(prefix)
    return os.path.join("/tmp", name, "server-%x-%x" % (stat.st_dev, stat.st_ino), "socket")


def forget_server_folder(env):
    """Removes the folder in /tmp of the last server of env's WINEPREFIX, as
    the bash scripts do once the server has ended."""
    result = _run('source "$0" && wine_forget_server_folder', [], env)
    if result.returncode != 0:
        raise RuntimeError("%s: wine_forget_server_folder failed with %d: %s" % (
            SCRIPT, result.returncode, result.stderr.decode(errors="replace").strip()))
