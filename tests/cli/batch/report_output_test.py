#!/usr/bin/env python3
"""The batch report as an output: written through a FIFO, to standard output
for "-", and never over an input, nor over an existing file without
--force.
"""
import json
import os
import stat
import threading

from batchscript import BatchBase, pfsconv, records, main


class ReportAsOutput(BatchBase):
    """The report is written like any output: never renamed onto a device or
    a FIFO, never over an input, an existing one only with --force."""

    def test_a_fifo_is_written_through(self):
        root = self.tree({"a.doc": "write-a.doc"})
        fifo = os.path.join(self.tmp, "report.fifo")
        os.mkfifo(fifo)
        got = []
        reader = threading.Thread(target=lambda: got.append(open(fifo, "rb").read()), daemon=True)
        reader.start()
        r = pfsconv("-r", root, "--output-dir", os.path.join(self.tmp, "out"), "--report", fifo)
        reader.join(30)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode), "the FIFO is still a FIFO")
        self.assertEqual([json.loads(x)["status"] for x in got[0].splitlines()], ["converted"])

    def test_dash_is_standard_output(self):
        root = self.tree({"a.doc": "write-a.doc", "b.doc": "write-b.doc"})
        r = pfsconv("-r", root, "--output-dir", os.path.join(self.tmp, "out"), "--report", "-")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual([os.path.basename(json.loads(x)["path"]) for x in r.stdout.splitlines()],
                         ["a.doc", "b.doc"])
        self.assertFalse(os.path.exists("-"))

    def test_never_over_an_input_and_an_existing_one_only_with_force(self):
        root = self.tree({"a.doc": "write-a.doc", "b.doc": "write-b.doc"})
        victim = os.path.join(root, "b.doc")
        with open(victim, "rb") as f:
            before = f.read()
        for extra in ([], ["--force"]):
            with self.subTest(extra=extra):
                r = pfsconv("-r", root, "--output-dir", os.path.join(self.tmp, "out"), "--report", victim, *extra)
                self.assertEqual(r.returncode, 3, r.stderr)
                self.assertIn(b"b.doc", r.stderr)
                with open(victim, "rb") as f:
                    self.assertEqual(f.read(), before, "the input is untouched")
        report = os.path.join(self.tmp, "old.jsonl")
        with open(report, "w") as f:
            f.write("an older report\n")
        r = pfsconv("-r", root, "--output-dir", os.path.join(self.tmp, "o2"), "--report", report)
        self.assertEqual(r.returncode, 3, r.stderr)
        self.assertIn(b"--force", r.stderr)
        with open(report) as f:
            self.assertEqual(f.read(), "an older report\n")
        r = pfsconv("-r", root, "--output-dir", os.path.join(self.tmp, "o2"), "--report", report, "--force")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(len(records(report)), 2)


if __name__ == "__main__":
    main()
