"""A private CUPS scheduler for the tests that print through a real
spooler (Spooler): its configuration, spool, logs and socket all live in
one folder, and it is started and stopped by its process id. add_queues()
gives it two queues:

  holelayout-file     the Generic PDF Printer driver writing to a file: URI
                      in the folder (real unprintable margins, read from its
                      PPD), the system default of this scheduler;
  holelayout-cupspdf  the cups-pdf backend, which writes to ~/PDF of the job
                      owner (only when run as root: the backend is mode 0700
                      and a scheduler started by a normal user cannot run
                      it, so that queue is left out and the reason kept);

a caller may add its own with lp() instead. env() is the environment that
points CUPS's clients at the scheduler; Ppd reads a queue's page sizes and
printable areas.
"""

import os
import pwd
import re
import signal
import subprocess
import time

from tool_run import SBIN, Failure, log, run

FILE_QUEUE = "holelayout-file"
CUPS_PDF_QUEUE = "holelayout-cupspdf"
CUPS_PDF_BACKEND = "/usr/lib/cups/backend/cups-pdf"

# How long the scheduler may take to answer on its socket.
WAIT_S = 30
POLL_S = 0.05


def wait_until(what, probe, timeout=WAIT_S):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Failure("gave up after %.0f s waiting for %s" % (timeout, what))
        time.sleep(POLL_S)


class Ppd:
    """The page sizes and printable areas of a queue's PPD, in points."""

    def __init__(self, path):
        with open(path, encoding="latin-1") as ppd:
            text = ppd.read()
        self.paper = {m.group(1): (float(m.group(2)), float(m.group(3))) for m in re.finditer(
            r'^\*PaperDimension ([^/:]+)[^:]*:\s*"([\d.]+) ([\d.]+)"', text, re.M)}
        self.area = {m.group(1): tuple(float(m.group(i)) for i in range(2, 6)) for m in re.finditer(
            r'^\*ImageableArea ([^/:]+)[^:]*:\s*"([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+)"', text, re.M)}
        self.default = re.search(r"^\*DefaultPageSize:\s*(\S+)", text, re.M).group(1)
        landscape = re.search(r"^\*LandscapeOrientation:\s*(\S+)", text, re.M)
        self.landscape = landscape.group(1) if landscape else "Plus90"

    def margins(self, paper):
        """left, top, right, bottom of the upright sheet."""
        width, height = self.paper[paper]
        llx, lly, urx, ury = self.area[paper]
        return llx, height - ury, width - urx, lly


class Spooler:
    """The scheduler whose every file lies in folder: start() starts it on a
    socket there, stop() ends it."""

    def __init__(self, folder):
        self.folder = folder
        self.socket = os.path.join(folder, "cups.sock")
        self.out = os.path.join(folder, "out")
        self.process = None
        # Why the cups-pdf queue is left out, or "" when it is there.
        self.cups_pdf_skipped = ""

    def env(self):
        env = dict(os.environ)
        env["CUPS_SERVER"] = self.socket
        # The scheduler and its filters run as the caller when that is not
        # root; their font caches go in the scratch folder, not in the home.
        env["HOME"] = os.path.join(self.folder, "home")
        env["XDG_CACHE_HOME"] = os.path.join(self.folder, "home", ".cache")
        env["PATH"] = os.pathsep.join([env.get("PATH", ""), *SBIN])
        return env

    def write_configuration(self):
        for sub in ("spool", "spool/tmp", "cache", "state", "log", "ppd", "ssl", "out", "home"):
            os.makedirs(os.path.join(self.folder, sub), exist_ok=True)
        lines = []
        if os.getuid() == 0:
            # The scheduler refuses root as the user of its filters.
            lp = pwd.getpwnam("lp")
            os.chown(self.out, lp.pw_uid, lp.pw_gid)
            lines += ["User lp", "Group lp", "SystemGroup root"]
        else:
            import grp
            lines += ["SystemGroup " + grp.getgrgid(os.getgid()).gr_name]
        f = self.folder
        lines += [
            "FileDevice Yes",
            "ServerRoot " + f,
            "RequestRoot " + f + "/spool",
            "TempDir " + f + "/spool/tmp",
            "CacheDir " + f + "/cache",
            "StateDir " + f + "/state",
            "ServerKeychain " + f + "/ssl",
            "AccessLog " + f + "/log/access_log",
            "ErrorLog " + f + "/log/error_log",
            "PageLog " + f + "/log/page_log",
            "Printcap " + f + "/printcap",
            "ServerBin /usr/lib/cups",
            "DataDir /usr/share/cups",
        ]
        with open(os.path.join(f, "cups-files.conf"), "w") as conf:
            conf.write("\n".join(lines) + "\n")
        with open(os.path.join(f, "cupsd.conf"), "w") as conf:
            conf.write("\n".join([
                "LogLevel info",
                "Listen " + self.socket,
                "Browsing No",
                "BrowseLocalProtocols none",
                "DefaultAuthType None",
                "WebInterface No",
                "PreserveJobHistory Yes",
                "<Location />",
                "  Order allow,deny",
                "  Allow all",
                "</Location>",
                "<Policy default>",
                "  <Limit All>",
                "    Order deny,allow",
                "  </Limit>",
                "</Policy>",
            ]) + "\n")

    def start(self, cupsd):
        self.write_configuration()
        output = open(os.path.join(self.folder, "log", "cupsd.out"), "wb")
        self.process = subprocess.Popen(
            [cupsd, "-f", "-c", os.path.join(self.folder, "cupsd.conf"),
             "-s", os.path.join(self.folder, "cups-files.conf")],
            stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT, env=self.env())
        output.close()
        log("cupsd started, process %d, socket %s" % (self.process.pid, self.socket))

        def ready():
            if self.process.poll() is not None:
                raise Failure("cupsd ended at start with code %d:\n%s"
                              % (self.process.returncode, self.log_tail()))
            if not os.path.exists(self.socket):
                return False
            # lpstat -r exits 0 either way: read its words.
            answer = run(["lpstat", "-r"], check=False, env=self.env())
            return "scheduler is running" in answer and "not running" not in answer
        wait_until("the scheduler to answer on its socket", ready)

    def stop(self):
        if self.process is None or self.process.poll() is not None:
            return
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)
        log("cupsd (process %d) stopped" % self.process.pid)

    def log_tail(self, lines=40):
        text = ""
        for name in ("cupsd.out", "error_log"):
            path = os.path.join(self.folder, "log", name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    text += "--- %s\n%s" % (name, "".join(f.readlines()[-lines:]))
        return text

    def lp(self, *arguments):
        return run(list(arguments), env=self.env())

    def add_queues(self):
        models = self.lp("lpinfo", "-m").splitlines()

        def model(pattern):
            found = [line.split()[0] for line in models if re.search(pattern, line)]
            if not found:
                raise Failure("lpinfo -m lists no driver matching %r" % pattern)
            return found[0]

        if "cups-pdf:/" not in self.lp("lpinfo", "-v"):
            if not os.path.exists(CUPS_PDF_BACKEND):
                raise Failure("the cups-pdf backend is not installed "
                              "(Debian package printer-driver-cups-pdf)")
            if os.getuid() == 0:
                raise Failure("the scheduler does not list the cups-pdf backend %s"
                              % CUPS_PDF_BACKEND)
            self.cups_pdf_skipped = ("the cups-pdf queue: its backend %s runs only under a "
                                     "scheduler started as root, and this run is not root"
                                     % CUPS_PDF_BACKEND)
        self.file_output = os.path.join(self.out, "file-queue.pdf")
        self.lp("lpadmin", "-p", FILE_QUEUE, "-E", "-v", "file://" + self.file_output,
                "-m", model(r"\sGeneric PDF Printer$"))
        if not self.cups_pdf_skipped:
            self.lp("lpadmin", "-p", CUPS_PDF_QUEUE, "-E", "-v", "cups-pdf:/",
                    "-m", model(r"CUPS-PDF"))
        self.lp("lpadmin", "-d", FILE_QUEUE)
        self.ppd = Ppd(os.path.join(self.folder, "ppd", FILE_QUEUE + ".ppd"))
        log("queues %s added; %s prints on %s with margins %s"
            % (", ".join(self.queues()), FILE_QUEUE, self.ppd.default,
               self.ppd.margins(self.ppd.default)))
        if self.cups_pdf_skipped:
            log("SKIPPED PART: " + self.cups_pdf_skipped)

    def empty_file_output(self):
        """Makes the file queue's output an empty file for the next job.
        Newer schedulers (CUPS 2.4.18 of Debian forky) open a file: device
        only when the file exists, and neither create nor truncate it; older
        ones create it."""
        with open(self.file_output, "wb"):
            pass

    def queues(self):
        """The queues of this scheduler, in the order the program lists them."""
        return ([] if self.cups_pdf_skipped else [CUPS_PDF_QUEUE]) + [FILE_QUEUE]

    def jobs(self, which, queue):
        listing = run(["lpstat", "-W", which, "-o", queue], check=False, env=self.env())
        return [line.split()[0] for line in listing.splitlines() if line.startswith(queue + "-")]

    def unfinished(self):
        return run(["lpstat", "-W", "not-completed", "-o"], check=False, env=self.env()).strip()
