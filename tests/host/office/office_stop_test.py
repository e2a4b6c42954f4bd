#!/usr/bin/env python3
"""pfsconv -t pdf stopped while the real LibreOffice writes the PDF: by
SIGTERM, SIGINT, SIGHUP or SIGKILL (which nothing can catch) in
single-file mode, and a batch of PDFs stopped as Ctrl-C stops it (SIGINT
to its whole process group).  Each time no LibreOffice of that run is left
running and its private folder (the ODT, the PDF, the profile) is gone, and
no output is left.  And a folder that a run killed before its cleanup left
behind is removed by the next run, never one in use or not ours.

Every run has a TMPDIR of its own, so that its LibreOffice is known by the
profile folder on its command line.  Exit status 77 (skipped) when soffice
is missing, unless PFS_REQUIRE_LIBREOFFICE=1."""
import fcntl
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import office_tools  # noqa: E402
import testscript  # noqa: E402

# Bounds on waiting for what takes a second or two; never reached by a run
# that works.
START_SECONDS = 240
GONE_SECONDS = 60


def processes_under(folder):
    """The processes whose command line names something under folder."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmdline = f.read()
        except OSError:
            continue
        if folder.encode() in cmdline and b"soffice" in cmdline:
            found.append(int(pid))
    return found


def office_folders(tmpdir):
    return sorted(n for n in os.listdir(tmpdir) if n.startswith("pfsconv-office-"))


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting: " + what)
        time.sleep(0.05)


def long_document(sample, path, paragraphs):
    """A Write A document of the sample's header and many paragraphs, which
    keeps LibreOffice busy for a while."""
    with open(sample, "rb") as f:
        header = f.read(1024)
    line = b"The quarterly figures were reviewed line by line and every account was reconciled. "
    body = b"\x0c" + (line * 6 + b"\r\r") * paragraphs + b"\x0e"
    with open(path, "wb") as f:
        f.write(header + body)


class Run:
    """One pfsconv in a TMPDIR of its own, in a session of its own."""

    def __init__(self, args, work, name):
        self.tmpdir = os.path.join(work, name)
        os.makedirs(self.tmpdir)
        env = dict(os.environ, TMPDIR=self.tmpdir)
        self.proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     start_new_session=True)

    def wait_for_office(self):
        wait_until(lambda: processes_under(self.tmpdir) or self.proc.poll() is not None, START_SECONDS,
                   "LibreOffice to start")
        if self.proc.poll() is not None:
            raise AssertionError("pfsconv ended before LibreOffice was seen: %s" % self.proc.stderr.read())
        wait_until(lambda: any(b"soffice.bin" in open("/proc/%d/cmdline" % p, "rb").read()
                               for p in processes_under(self.tmpdir) if os.path.exists("/proc/%d" % p)),
                   START_SECONDS, "soffice.bin to run")

    def check_all_gone(self, failures, what):
        self.proc.wait(timeout=GONE_SECONDS)
        try:
            wait_until(lambda: not processes_under(self.tmpdir), GONE_SECONDS, "LibreOffice to end")
        except AssertionError:
            failures.append("%s: LibreOffice still runs: %s" % (what, processes_under(self.tmpdir)))
            for pid in processes_under(self.tmpdir):
                os.kill(pid, signal.SIGKILL)
        try:
            wait_until(lambda: not office_folders(self.tmpdir), GONE_SECONDS, "the private folder to go")
        except AssertionError:
            failures.append("%s: left %s" % (what, office_folders(self.tmpdir)))


def stop_single_files(pfsconv, document, work, failures):
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGKILL):
        what = "pfsconv -t pdf stopped by %s" % signal.Signals(sig).name
        out = os.path.join(work, "out-%d.pdf" % sig)
        run = Run([pfsconv, "-t", "pdf", document, "-o", out], work, "single-%d" % sig)
        run.wait_for_office()
        os.kill(run.proc.pid, sig)
        run.check_all_gone(failures, what)
        if run.proc.returncode != -sig:
            failures.append("%s: ended with %s" % (what, run.proc.returncode))
        if os.path.exists(out):
            failures.append("%s: left the output" % what)


def stop_a_batch(pfsconv, document, work, failures):
    tree = os.path.join(work, "tree")
    os.makedirs(tree)
    for i in range(3):
        os.link(document, os.path.join(tree, "doc%d.pfs" % i))
    out = os.path.join(work, "batch-out")
    run = Run([pfsconv, "-r", tree, "--output-dir", out, "-t", "pdf", "-j", "2", "--timeout", "0"], work, "batch")
    run.wait_for_office()
    os.killpg(run.proc.pid, signal.SIGINT)   # as Ctrl-C at the terminal
    run.check_all_gone(failures, "a batch of PDFs stopped by Ctrl-C")
    if run.proc.returncode != 128 + signal.SIGINT:
        failures.append("a batch stopped by Ctrl-C ended with %s" % run.proc.returncode)
    left = [n for n in os.listdir(out) if not n.endswith(".pdf")] if os.path.isdir(out) else []
    if left:
        failures.append("a batch stopped by Ctrl-C left %s" % left)


def next_run_removes_dead_owners_folders(pfsconv, sample, work, failures):
    tmpdir = os.path.join(work, "leftovers")
    os.makedirs(tmpdir)
    made = {}
    for name, lock in (("pfsconv-office-Dead01", True), ("pfsconv-office-InUse1", True),
                       ("pfsconv-office-NoLock", False), ("someone-else", True)):
        folder = os.path.join(tmpdir, name)
        os.makedirs(os.path.join(folder, "profile"))
        with open(os.path.join(folder, "document.odt"), "wb") as f:
            f.write(b"PK")
        if lock:
            made[name] = open(os.path.join(folder, "owner.lock"), "w")
    fcntl.flock(made["pfsconv-office-InUse1"], fcntl.LOCK_EX)   # an owner alive
    r = testscript.run([pfsconv, "-t", "pdf", sample, "-o", os.path.join(work, "next.pdf")],
                       env=dict(os.environ, TMPDIR=tmpdir), timeout=300)
    if r.returncode != 0:
        failures.append("the next run failed: %s" % r.stderr.decode(errors="replace"))
    left = sorted(os.listdir(tmpdir))
    if left != ["pfsconv-office-InUse1", "pfsconv-office-NoLock", "someone-else"]:
        failures.append("the next run left %s" % left)
    for f in made.values():
        f.close()


def main():
    args = testscript.parser("--pfsconv", "--samples").parse_args()
    status = office_tools.missing_tools_status(("soffice",))
    if status is not None:
        return status
    sample = os.path.join(args.samples, "letter-write-a.pfs")
    failures = []
    with tempfile.TemporaryDirectory(prefix="pfs-office-stop-") as work:
        document = os.path.join(work, "long.pfs")
        long_document(sample, document, 4000)
        stop_single_files(args.pfsconv, document, work, failures)
        stop_a_batch(args.pfsconv, document, work, failures)
        next_run_removes_dead_owners_folders(args.pfsconv, sample, work, failures)
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("ok: every stopped run took its LibreOffice and its folder with it")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
