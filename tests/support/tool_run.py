"""The command-line tools that the tests of the printed template run: run()
runs one for its output and raises Failure, an AssertionError, when it
fails; find_tool() looks in the sbin folders too, where the scheduler and
its tools lie; log() writes a line of a test's report, which a reader that
went away must not stop."""

import os
import shutil
import subprocess

SBIN = ("/usr/sbin", "/sbin")


def log(text):
    # A reader that went away must not stop the clean-up.
    try:
        print(text, flush=True)
    except OSError:
        pass


def find_tool(name):
    return shutil.which(name) or shutil.which(name, path=os.pathsep.join(SBIN))


class Failure(AssertionError):
    pass


def run(command, check=True, env=None):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            env=env, timeout=60)
    output = result.stdout.decode("utf-8", "replace")
    if check and result.returncode != 0:
        raise Failure("%s failed with %d: %s" % (" ".join(command), result.returncode, output))
    return output
