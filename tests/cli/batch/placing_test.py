#!/usr/bin/env python3
"""Outputs the batch's workers put in place themselves: the same outputs,
names and records as any other, what a killed run left removed and an
existing output left as it is, a file that takes an output's name while
its input is converted left as it is, and a worker killed just after it
named an output leaving no output and the record of its death.
"""
import os
import subprocess

from batchscript import ARGS, BatchBase, files_under, pfsconv, records, sha256, main

KINDS = ["write-a.doc", "write-b.doc", "ibm.doc", "prowrite-1.doc", "prowrite-2.doc", "first-choice-2.doc",
         "first-choice-3.doc"]


def faulty(*args):
    """pfsconv with the faults of placing_faults.cpp."""
    return subprocess.run([ARGS.pfsconv, "--module", ARGS.module] + list(args),
                          env=dict(os.environ, LD_PRELOAD=ARGS.placing_faults),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)


class Placing(BatchBase):
    def single(self, path):
        """The output pfsconv gives the one document on its own."""
        out = os.path.join(self.tmp, "single", os.path.basename(path) + ".txt")
        r = pfsconv(path, "-o", out, "-t", "text")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(out, "rb") as f:
            return f.read()

    def test_outputs_and_records_whoever_places_them(self):
        os.makedirs(os.path.join(self.tmp, "single"))
        layout = {"docs/%02d.doc" % i: KINDS[i % len(KINDS)] for i in range(10)}
        layout["docs/05.wri"] = "write-b.doc"      # the same output name as 05.doc's
        layout["docs/notes.txt"] = "notes.txt"
        root = self.tree(layout)
        out = os.path.join(self.tmp, "out")
        os.makedirs(os.path.join(out, "docs"))
        with open(os.path.join(out, "docs/07.txt"), "w") as f:
            f.write("keep me")
        for left in (".07.txt.pfsconv-AbC123", ".08.txt.pfsconv-AbC123"):   # what a killed run left
            with open(os.path.join(out, "docs", left), "w") as f:
                f.write("half")
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv("-r", root, "--output-dir", out, "-t", "text", "-j", "3", "--report", report)
        self.assertEqual(r.returncode, 0, r.stderr)
        converted = ["docs/%02d.txt" % i for i in range(10) if i != 7] + ["docs/05.wri.txt"]
        self.assertEqual(files_under(out), sorted(converted + ["docs/07.txt", "docs/.07.txt.pfsconv-AbC123"]))
        with open(os.path.join(out, "docs/07.txt")) as f:
            self.assertEqual(f.read(), "keep me")
        recs = records(report)
        self.assertEqual([rec["path"] for rec in recs], sorted(os.path.join(root, rel) for rel in layout))
        by_path = {os.path.relpath(rec["path"], root): rec for rec in recs}
        for rel in layout:
            with self.subTest(rel):
                rec = by_path[rel]
                path = os.path.join(root, rel)
                self.assertEqual((rec["size"], rec["sha256"]), (os.path.getsize(path), sha256(path)))
                if rel == "docs/notes.txt":
                    self.assertEqual((rec["status"], rec["output"]), ("not-a-document", None))
                    continue
                if rel == "docs/07.doc":
                    self.assertEqual((rec["status"], rec["output"]), ("output-exists", os.path.join(out, "docs/07.txt")))
                    self.assertIn("exists and was left as it is", rec["message"])
                    self.assertEqual(rec["seconds"], 0)
                    continue
                output = os.path.join(out, "docs/05.wri.txt" if rel == "docs/05.wri" else rel[:-4] + ".txt")
                self.assertEqual((rec["status"], rec["output"]), ("converted", output))
                self.assertIsNone(rec["message"])
                self.assertEqual(rec["outputSha256"], sha256(output))
                with open(output, "rb") as f:
                    self.assertEqual(f.read(), self.single(path))

    def test_a_file_that_takes_the_name_meanwhile_stays(self):
        if ARGS.sanitized:
            self.skipTest("the sanitizers' runtime must be the first library loaded")
        root = self.tree({"a.doc": "write-a.doc", "b-appears-meanwhile.doc": "write-b.doc", "c.doc": "ibm.doc"})
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        r = faulty("-r", root, "--output-dir", out, "-t", "text", "-j", "2", "--report", report)
        self.assertEqual(r.returncode, 0, r.stderr)
        by_name = {os.path.basename(rec["path"]): rec for rec in records(report)}
        rec = by_name["b-appears-meanwhile.doc"]
        self.assertEqual((rec["status"], rec["output"], rec["outputSha256"], rec["lost"]),
                         ("output-exists", None, None, []))
        self.assertIn("appeared while", rec["message"])
        with open(os.path.join(out, "b-appears-meanwhile.txt")) as f:
            self.assertEqual(f.read(), "another program's file\n")
        self.assertEqual([by_name[n]["status"] for n in ("a.doc", "c.doc")], ["converted", "converted"])

    def test_a_worker_killed_after_naming_an_output_leaves_none(self):
        if ARGS.sanitized:
            self.skipTest("the sanitizers' runtime must be the first library loaded")
        layout = {"a.doc": "write-a.doc", "b.doc": "write-b.doc", "c-killed-after-link.doc": "ibm.doc",
                  "d.doc": "prowrite-1.doc", "e.doc": "prowrite-2.doc"}
        root = self.tree(layout)
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        r = faulty("-r", root, "--output-dir", out, "-t", "text", "-j", "2", "--report", report)
        self.assertEqual(r.returncode, 3, r.stderr)
        self.assertEqual(files_under(out), ["a.txt", "b.txt", "d.txt", "e.txt"])
        by_name = {os.path.basename(rec["path"]): rec for rec in records(report)}
        killed = by_name["c-killed-after-link.doc"]
        path = os.path.join(root, "c-killed-after-link.doc")
        self.assertEqual((killed["status"], killed["output"], killed["size"], killed["sha256"], killed["kind"]),
                         ("killed", None, os.path.getsize(path), sha256(path), "IBM Writing Assistant"))
        self.assertIn("c-killed-after-link.doc was killed", killed["message"])
        for name in ("a.doc", "b.doc", "d.doc", "e.doc"):
            self.assertEqual(by_name[name]["status"], "converted", name)


if __name__ == "__main__":
    main()
