#!/usr/bin/env python3
"""pfsconv --info: the facts of each kind of document, and its errors and
warnings.
"""
import json
import os
import subprocess

from batchscript import ARGS, BatchBase, pfsconv, main


class Info(BatchBase):
    def test_facts_of_each_kind(self):
        cases = [
            ("write-a.doc", "PFS: WRITE A", 1012),
            ("write-b.doc", "PFS: WRITE B", 1013),
            ("ibm.doc", "IBM Writing Assistant", 1016),
            ("prowrite-1.doc", "Professional Write 1", 1014),
            ("prowrite-2.doc", "Professional Write 2", 1015),
            ("first-choice-2.doc", "PFS: First Choice 2.0", 1017),
            ("first-choice-3.doc", "PFS: First Choice 3.0", 1058),
        ]
        for name, kind, type_id in cases:
            with self.subTest(name):
                r = pfsconv("--info", self.doc(name))
                self.assertEqual(r.returncode, 0, r.stderr)
                info = json.loads(r.stdout)
                self.assertEqual(info["kind"], kind)
                self.assertEqual(info["typeId"], type_id)
                for key in ["margins", "tabStops", "header", "footer", "paragraphs", "characters", "pageBreaks"]:
                    self.assertIn(key, info)
                self.assertGreater(info["paragraphs"], 0)
                self.assertGreater(info["characters"], 0)

    def test_facts_of_a_known_document(self):
        info = json.loads(pfsconv("--info", self.doc("styled.doc")).stdout)
        self.assertEqual(info["margins"]["leftColumn"], 10)
        self.assertEqual(info["margins"]["rightColumn"], 70)
        self.assertEqual(info["header"], [{"text": "CENTRED HEADER", "align": "centre"}])
        self.assertEqual(info["footer"], [{"text": "RIGHT FOOTER", "align": "right"}])
        self.assertEqual(info["pageBreaks"], 1)
        self.assertFalse(info["truncated"])
        tabs = json.loads(pfsconv("--info", self.doc("write-a.doc")).stdout)["tabStops"]
        self.assertEqual([(t["column"], t["kind"]) for t in tabs], [(20, "ordinary"), (30, "decimal")])

    def test_errors_and_warnings(self):
        cases = [
            ([self.doc("notes.txt")], 1, b"notes.txt"),
            ([os.path.join(self.tmp, "missing.doc")], 3, b"missing.doc"),
            ([self.tmp], 3, b"is a folder"),
            ([os.path.join(self.tmp, "empty.doc")], 1, b"empty.doc is empty"),
            ([self.doc("truncated.doc"), "--fail-if-warnings"], 4, b"truncated"),
        ]
        open(os.path.join(self.tmp, "empty.doc"), "wb").close()
        for args, status, says in cases:
            with self.subTest(args=args):
                r = pfsconv("--info", *args)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertIn(says, r.stderr)
        # Without INPUT, a terminal on standard input is a usage error.
        master, slave = os.openpty()
        try:
            r = subprocess.run([ARGS.pfsconv, "--module", ARGS.module, "--info"], stdin=slave,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        finally:
            os.close(slave)
            os.close(master)
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn(b"--info needs at least one INPUT", r.stderr)
        r = pfsconv("--info", "-", stdin=b"")
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn(b"standard input is empty", r.stderr)
        r = pfsconv("--info", "-", stdin=open(self.doc("styled.doc"), "rb").read())
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(json.loads(r.stdout)["pageBreaks"], 1)


if __name__ == "__main__":
    main()
