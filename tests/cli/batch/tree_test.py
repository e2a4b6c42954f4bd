#!/usr/bin/env python3
"""pfsconv's batch over a tree of documents: the mirrored tree of outputs,
the report's records in JSON lines and CSV, what the formats lose,
existing outputs and --force, what a killed run left, an output never
over its input, an output directory inside the tree, the usage errors,
and inputs too large to convert.
"""
import csv
import os

from batchscript import BatchBase, files_under, pfsconv, records, sha256, main


class TreeConversion(BatchBase):
    def test_mirrors_the_tree_and_reports_every_input(self):
        root = self.tree({
            "letters/LETTER1.DOC": "write-a.doc",
            "letters/LETTER1.TXT": "write-b.doc",   # same stem, other extension
            "letters/old/memo": "ibm.doc",          # no extension
            "reports/q1.wri": "prowrite-1.doc",
            "reports/q2.wri": "prowrite-2.doc",
            "fc/list.fc2": "first-choice-2.doc",
            "fc/list.fc3": "first-choice-3.doc",
            "notes.txt": "notes.txt",
            "empty.doc": b"",
            "short.doc": "truncated.doc",
        })
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "report.jsonl")
        r = pfsconv("-r", root, "--output-dir", out, "--to", "markdown", "-j", "3", "--report", report)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(b"truncated", r.stderr, "warnings are shown")
        self.assertEqual(files_under(out), sorted([
            "fc/list.md", "fc/list.fc3.md", "letters/LETTER1.md", "letters/LETTER1.TXT.md",
            "letters/old/memo.md", "reports/q1.md", "reports/q2.md", "short.md"]))
        recs = records(report)
        by_path = {rec["path"]: rec for rec in recs}
        self.assertEqual(len(recs), 10, "one record per input")
        self.assertEqual(by_path[os.path.join(root, "short.doc")]["status"], "converted")
        self.assertIn("truncated", " ".join(by_path[os.path.join(root, "short.doc")]["warnings"]))
        self.assertEqual(by_path[os.path.join(root, "letters/LETTER1.DOC")]["warnings"], [])
        self.assertEqual([rec["path"] for rec in recs], sorted(by_path), "records in the order of the walk")
        cases = [
            ("letters/LETTER1.DOC", "converted", "PFS: WRITE A", 1012, "letters/LETTER1.md"),
            ("letters/LETTER1.TXT", "converted", "PFS: WRITE B", 1013, "letters/LETTER1.TXT.md"),
            ("letters/old/memo", "converted", "IBM Writing Assistant", 1016, "letters/old/memo.md"),
            ("reports/q1.wri", "converted", "Professional Write 1", 1014, "reports/q1.md"),
            ("reports/q2.wri", "converted", "Professional Write 2", 1015, "reports/q2.md"),
            ("fc/list.fc2", "converted", "PFS: First Choice 2.0", 1017, "fc/list.md"),
            ("fc/list.fc3", "converted", "PFS: First Choice 3.0", 1058, "fc/list.fc3.md"),
            ("notes.txt", "not-a-document", None, None, None),
            ("empty.doc", "not-a-document", None, None, None),
        ]
        for rel, status, kind, type_id, output in cases:
            with self.subTest(rel):
                rec = by_path[os.path.join(root, rel)]
                self.assertEqual(rec["status"], status)
                self.assertEqual(rec["kind"], kind)
                self.assertEqual(rec["typeId"], type_id)
                self.assertEqual(rec["sha256"], sha256(os.path.join(root, rel)))
                self.assertEqual(rec["size"], os.path.getsize(os.path.join(root, rel)))
                self.assertEqual(rec["format"], "markdown")
                self.assertTrue(rec["toolVersion"])
                if output is None:
                    self.assertIsNone(rec["output"])
                    self.assertTrue(rec["message"])
                else:
                    self.assertEqual(rec["output"], os.path.join(out, output))
                    self.assertEqual(rec["outputSha256"], sha256(os.path.join(out, output)))
                    # Markdown keeps attributes but not alignment or margins.
                    self.assertIn("alignment", rec["lost"])
                    self.assertIn("margins", rec["lost"])
                    self.assertNotIn("bold", rec["lost"])
        # What is no document is told as single-file mode tells it.
        for rel, says in (("empty.doc", "is empty"), ("notes.txt", "is not a PFS:Write")):
            with self.subTest(rel):
                single = pfsconv(os.path.join(root, rel))
                self.assertEqual(single.returncode, 1, single.stderr)
                message = by_path[os.path.join(root, rel)]["message"]
                self.assertEqual(single.stderr.decode(), "pfsconv: " + message + "\n")
                self.assertIn(says, message)

    def test_lost_features_follow_the_format(self):
        root = self.tree({"styled.doc": "styled.doc"})
        cases = [
            # Text expands tabs to the document's stops.
            ("text", [], {"bold", "italic", "underline", "alignment", "margins"}, {"tab stops"}),
            ("text", ["-w", "72"], {"bold", "margins"}, {"alignment", "page breaks"}),
            ("markdown", [], {"alignment", "margins", "page breaks"}, {"bold", "italic", "underline"}),
            ("html", [], set(), {"bold", "alignment", "page breaks"}),
            ("odt", [], set(), {"bold", "alignment", "page breaks", "margins"}),
            ("odt", ["--no-headers"], {"header and footer"}, {"bold"}),
            ("odt", ["--no-commands"], {"embedded commands"}, set()),
        ]
        for n, (fmt, extra, lost, kept) in enumerate(cases):
            with self.subTest(fmt=fmt, extra=extra):
                out = os.path.join(self.tmp, "out%d" % n)
                report = os.path.join(self.tmp, "r%d.jsonl" % n)
                r = pfsconv("-r", root, "--output-dir", out, "--to", fmt, "--report", report, *extra)
                self.assertEqual(r.returncode, 0, r.stderr)
                rec = records(report)[0]
                self.assertTrue(lost <= set(rec["lost"]), rec["lost"])
                self.assertFalse(kept & set(rec["lost"]), rec["lost"])

    def test_csv_report(self):
        odd = "d\xff.doc".encode("latin-1").decode("utf-8", "surrogateescape")
        root = self.tree({"a.doc": "write-a.doc", "b, \"odd\".doc": "write-b.doc", "c.txt": "notes.txt",
                          odd: "ibm.doc"})
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "report.CSV")
        r = pfsconv("-r", root, "--output-dir", out, "--to", "html", "--report", report)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(report, newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual([os.path.basename(row["path"]) for row in rows],
                         ["a.doc", "b, \"odd\".doc", "c.txt", "d\ufffd.doc"])
        self.assertEqual([row["status"] for row in rows], ["converted", "converted", "not-a-document", "converted"])
        self.assertEqual(rows[1]["sha256"], sha256(os.path.join(root, "b, \"odd\".doc")))
        self.assertEqual(rows[1]["output"], os.path.join(out, "b, \"odd\".html"))
        for column in ["size", "kind", "typeId", "warnings", "outputSha256", "lost", "toolVersion"]:
            self.assertIn(column, rows[0])
        # A name that is not UTF-8 is given in hex too, exactly.
        self.assertEqual([row["pathHex"] for row in rows[:3]], ["", "", ""])
        self.assertEqual(bytes.fromhex(rows[3]["pathHex"]), os.fsencode(os.path.join(root, odd)))
        self.assertEqual(bytes.fromhex(rows[3]["outputHex"]), os.fsencode(os.path.join(out, "d\xff.html".encode(
            "latin-1").decode("utf-8", "surrogateescape"))))

    def test_existing_outputs_need_force(self):
        root = self.tree({"a.doc": "write-a.doc", "b.doc": "write-b.doc"})
        out = os.path.join(self.tmp, "out")
        os.makedirs(out)
        with open(os.path.join(out, "a.txt"), "w") as f:
            f.write("keep me")
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv("-r", root, "--output-dir", out, "--report", report)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(b"--force", r.stderr)
        with open(os.path.join(out, "a.txt")) as f:
            self.assertEqual(f.read(), "keep me")
        self.assertEqual([x["status"] for x in records(report)], ["output-exists", "converted"])
        r = pfsconv("-r", root, "--output-dir", out, "--report", report + "2", "--fail-if-warnings")
        self.assertEqual(r.returncode, 4, "left outputs count as warnings")
        r = pfsconv("-r", root, "--output-dir", out, "--report", report, "--force")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(out, "a.txt")) as f:
            self.assertNotEqual(f.read(), "keep me")
        self.assertEqual([x["status"] for x in records(report)], ["converted", "converted"])

    def test_removes_only_what_a_killed_run_left_of_its_outputs(self):
        import fcntl
        root = self.tree({"a.doc": "write-a.doc", "b.doc": "write-b.doc", "sub/c.doc": "ibm.doc",
                          "e.doc": "prowrite-1.doc"})
        out = os.path.join(self.tmp, "out")
        os.makedirs(os.path.join(out, "sub"))
        outside = os.path.join(self.tmp, "outside.txt")
        with open(outside, "w") as f:
            f.write("not ours")
        # What a killed pfsconv leaves where the file system gives no
        # unnamed files: a named temporary file beside its output.
        stale = [".a.txt.pfsconv-AbC123", "sub/.c.txt.pfsconv-Zz9Zz9"]
        kept = [
            ".b.txt.pfsconv-Lck456",     # a living writer's: locked
            ".a.txt.pfsconv-Lnk789",     # a link, never followed or removed
            ".a.txt.pfsconv-Dir000/x",   # a folder
            ".other.txt.pfsconv-AbC123", # of no output of this batch
            ".e.txt.pfsconv-AbC123",     # of an output left as it is
            ".a.txt.pfsconv-AbC1234",    # not our pattern
            "a.txt.pfsconv-AbC123",
            "e.txt",
        ]
        for rel in stale + kept:
            if rel.endswith("Lnk789"):
                os.symlink(outside, os.path.join(out, rel))
                continue
            os.makedirs(os.path.dirname(os.path.join(out, rel)), exist_ok=True)
            with open(os.path.join(out, rel), "w") as f:
                f.write("half")
        with open(os.path.join(out, ".b.txt.pfsconv-Lck456")) as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            r = pfsconv("-r", root, "--output-dir", out)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(files_under(out), sorted(kept + ["a.txt", "b.txt", "sub/c.txt"]))
        with open(outside) as f:
            self.assertEqual(f.read(), "not ours")

    def test_output_never_replaces_its_input(self):
        root = self.tree({"a.txt": "write-a.doc"})
        before = sha256(os.path.join(root, "a.txt"))
        r = pfsconv("-r", root, "--output-dir", root, "--force", "--to", "text")
        self.assertEqual(r.returncode, 3)
        self.assertIn(b"its own input", r.stderr)
        self.assertEqual(sha256(os.path.join(root, "a.txt")), before)

    def test_output_directory_inside_the_tree_is_not_walked(self):
        root = self.tree({"a.doc": "write-a.doc"})
        out = os.path.join(root, "converted")
        for _ in range(2):
            r = pfsconv("-r", root, "--output-dir", out, "--to", "json", "--force")
            self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(files_under(out), ["a.jsonl"])

    def test_usage_errors(self):
        root = self.tree({"a.doc": "write-a.doc"})
        cases = [
            (["-r", root], 2, b"--output-dir"),
            (["-r", root, "--files-from", "-", "--output-dir", self.tmp], 2, b"exactly one"),
            (["-r", os.path.join(self.tmp, "missing"), "--output-dir", os.path.join(self.tmp, "o")], 3, b"missing"),
            (["--files-from", os.path.join(self.tmp, "nolist"), "--output-dir", os.path.join(self.tmp, "o")], 3,
             b"nolist"),
            (["-r", root, "--output-dir", os.path.join(root, "a.doc")], 3, b"a.doc"),
            (["-r", root, "--output-dir", os.path.join(self.tmp, "o2"), "--report",
              os.path.join(self.tmp, "nofolder", "r.jsonl")], 3, b"nofolder"),
            (["-r", root, "--output-dir", os.path.join(self.tmp, "o3"), "--report", self.tmp], 3, b"directory"),
        ]
        for args, status, says in cases:
            with self.subTest(args=args):
                r = pfsconv(*args)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertIn(says, r.stderr)
                self.assertTrue(r.stderr.startswith(b"pfsconv: "))
        # A batch that cannot start makes no output directory.
        for name in ["o", "o2", "o3"]:
            self.assertFalse(os.path.exists(os.path.join(self.tmp, name)), name)


    def test_input_over_4_gib_is_refused_at_once(self):
        root = self.tree({"a.doc": "write-a.doc"})
        huge = os.path.join(root, "huge.doc")
        with open(self.doc("write-a.doc"), "rb") as f, open(huge, "wb") as g:
            g.write(f.read())   # a signature, then a sparse hole up to 4 GiB and a byte
        os.truncate(huge, (1 << 32) + 1)
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv("-r", root, "--output-dir", os.path.join(self.tmp, "out"), "--report", report, timeout=30)
        self.assertEqual(r.returncode, 3, r.stderr)
        self.assertIn(b"huge.doc is larger than 4 GiB", r.stderr)
        statuses = {os.path.basename(x["path"]): x for x in records(report)}
        self.assertEqual(statuses["a.doc"]["status"], "converted")
        self.assertEqual(statuses["huge.doc"]["status"], "input-error")
        self.assertEqual(statuses["huge.doc"]["size"], (1 << 32) + 1)


if __name__ == "__main__":
    main()
