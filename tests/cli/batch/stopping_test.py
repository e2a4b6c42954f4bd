#!/usr/bin/env python3
"""A batch stopped midway: killed, it leaves no half-made output, and the
next batch removes what it left; a worker killed from outside is reported
as such; a stopping signal ends the batch cleanly with its report.
"""
import os
import signal
import subprocess
import time

from batchscript import ARGS, BatchBase, files_under, pfsconv, records, main


class Stopping(BatchBase):
    def start_hanging(self, root, out, report, jobs=1):
        """Starts a batch of jobs workers with the hanging module; answers it
        once the report holds its first record (the hanging document is the
        next) and the worker pids."""
        proc = subprocess.Popen([ARGS.pfsconv, "--module", ARGS.misbehaving_module, "-r", root,
                                 "--output-dir", out, "--report", report, "--timeout", "0", "-j", str(jobs)],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.time() + 30
        while time.time() < deadline and not (os.path.exists(report) and os.path.getsize(report) > 0):
            time.sleep(0.05)
        with open("/proc/%d/task/%d/children" % (proc.pid, proc.pid)) as f:
            workers = [int(p) for p in f.read().split()]
        time.sleep(0.3)   # the hanging document is open for its output now
        return proc, workers

    def test_a_killed_batch_leaves_no_half_made_output(self):
        root = self.tree({"1-good.doc": "write-a.doc", "2-hang.doc": "hang.doc"})
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        proc, workers = self.start_hanging(root, out, report)
        proc.kill()
        proc.wait(timeout=30)
        for pid in workers:   # they hold the pipes to standard output and error
            os.kill(pid, signal.SIGKILL)
        proc.communicate(timeout=30)
        self.assertEqual(files_under(out), ["1-good.txt"], "no temporary output")
        self.assertEqual([x["status"] for x in records(report)], ["converted"], "the record of what was done")

    def test_the_next_batch_removes_what_a_killed_one_left(self):
        # Where the file system gives no unnamed files, a killed batch
        # leaves the named temporary file of the output it was writing.
        if ARGS.sanitized:
            self.skipTest("the sanitizers' runtime must be the first library loaded")
        root = self.tree({"1-good.doc": "write-a.doc", "2-hang.doc": "hang.doc"})
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        os.environ["LD_PRELOAD"] = ARGS.no_unnamed_files
        try:
            proc, workers = self.start_hanging(root, out, report)
            proc.kill()
            proc.wait(timeout=30)
            for pid in workers:
                os.kill(pid, signal.SIGKILL)
            proc.communicate(timeout=30)
            left = [n for n in os.listdir(out) if n.startswith(".2-hang.txt.pfsconv-")]
            self.assertEqual(len(left), 1, os.listdir(out))
            self.assertEqual(len(left[0]), len(".2-hang.txt.pfsconv-XXXXXX"))
            r = pfsconv("-r", root, "--output-dir", out)
        finally:
            del os.environ["LD_PRELOAD"]
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(files_under(out), ["1-good.txt", "2-hang.txt"])

    def test_a_worker_killed_from_outside_is_reported_as_such(self):
        root = self.tree({"1-good.doc": "write-a.doc", "2-hang.doc": "hang.doc"})
        report = os.path.join(self.tmp, "r.jsonl")
        proc, workers = self.start_hanging(root, os.path.join(self.tmp, "out"), report)
        self.assertTrue(workers, "a worker started")
        os.kill(workers[0], signal.SIGKILL)
        _, err = proc.communicate(timeout=30)
        self.assertEqual(proc.returncode, 3, err)
        rec = records(report)[1]
        self.assertEqual(rec["status"], "killed")
        self.assertIn("from outside", rec["message"])
        self.assertNotIn("report it", rec["message"])

    def test_a_stopping_signal_stops_cleanly(self):
        root = self.tree({"1-good.doc": "write-a.doc", "2-hang.doc": "hang.doc", "3-good.doc": "write-b.doc"})
        # Any signal from outside whose default would end it, a real-time
        # one too.
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1,
                    signal.SIGRTMIN + 2, signal.SIGRTMAX):
            with self.subTest(signal=sig):
                out = os.path.join(self.tmp, "out%d" % sig)
                report = os.path.join(self.tmp, "r%d.jsonl" % sig)
                proc, _ = self.start_hanging(root, out, report)
                proc.send_signal(sig)
                _, err = proc.communicate(timeout=30)
                self.assertEqual(proc.returncode, 128 + sig, err)
                self.assertIn(b"interrupted", err)
                self.assertEqual(files_under(out), ["1-good.txt"], "no partial or temporary files")
                self.assertEqual([(os.path.basename(x["path"]), x["status"]) for x in records(report)],
                                 [("1-good.doc", "converted"), ("2-hang.doc", "interrupted"),
                                  ("3-good.doc", "not-started")])

    def test_a_stopped_batch_tells_how_far_it_got(self):
        # One worker hangs on the second input while the other goes on
        # through the rest; however far it got when stopped, the line
        # counts what the report holds as finished.
        layout = {"%02d-good.doc" % n: "write-a.doc" for n in range(1, 41) if n != 2}
        layout["02-hang.doc"] = "hang.doc"
        root = self.tree(layout)
        report = os.path.join(self.tmp, "r.jsonl")
        proc, _ = self.start_hanging(root, os.path.join(self.tmp, "out"), report, jobs=2)
        proc.send_signal(signal.SIGINT)
        _, err = proc.communicate(timeout=30)
        self.assertEqual(proc.returncode, 130, err)
        recs = records(report)
        self.assertEqual(len(recs), 40, "a record for every input")
        finished = [x for x in recs if x["status"] not in ("interrupted", "not-started")]
        self.assertIn(b"pfsconv: interrupted after %d of 40 inputs" % len(finished), err)
        self.assertEqual([x["status"] for x in recs if x not in finished][0], "interrupted")


if __name__ == "__main__":
    main()
