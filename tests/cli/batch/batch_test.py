#!/usr/bin/env python3
"""pfsconv's batch conversion, report and --info, from the command line.

Each group of cases builds a small tree of documents (written by the
document builder), runs pfsconv on it and checks what lands where: the
mirrored tree, the report's records, that nothing is ever written outside
the output directory whatever the names, that workers which hang or crash
cost one record each, that SIGINT leaves no partial output, that GNU
parallel can drive --files-from, and that an installed pfsconv finds its
installed module.
"""
import argparse
import csv
import hashlib
import io
import json
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ARGS = None


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def pfsconv(*args, module=None, stdin=None, timeout=120, address_space=None):
    """address_space: a limit in bytes for pfsconv and its workers."""
    cmd = [ARGS.pfsconv, "--module", module or ARGS.module] + list(args)
    limit = None
    if address_space is not None:
        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    return subprocess.run(cmd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                          preexec_fn=limit)


def records(report_path):
    with open(report_path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def files_under(root):
    found = []
    for dirpath, dirnames, filenames in os.walk(root):
        for n in filenames:
            found.append(os.path.relpath(os.path.join(dirpath, n), root))
    return sorted(found)


class BatchBase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="pfs-batch-")
        self.docs = os.path.join(self.tmp, "made")
        subprocess.run([ARGS.make_documents, self.docs], check=True)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def doc(self, name):
        return os.path.join(self.docs, name)

    def tree(self, layout):
        """Makes a tree under tmp/in from {relative path: made document name or bytes}."""
        root = os.path.join(self.tmp, "in")
        for rel, what in layout.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if isinstance(what, bytes):
                with open(path, "wb") as f:
                    f.write(what)
            else:
                shutil.copyfile(self.doc(what), path)
        return root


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


class OutputSafety(BatchBase):
    def test_names_never_lead_outside_the_output_directory(self):
        root = self.tree({
            "dir/plain.doc": "write-a.doc",
            "dir/-dash.doc": "write-a.doc",
            "dir/new\nline.doc": "write-b.doc",
            "dir/odd\xff\x01bytes.doc".encode("latin-1").decode("utf-8", "surrogateescape"): "ibm.doc",
            "dir/..dots..doc": "prowrite-1.doc",
        })
        outside = os.path.join(self.tmp, "outside")
        os.makedirs(outside)
        # A link in the tree to a directory outside is not followed, and a
        # link in the output tree is never written through.
        os.symlink(outside, os.path.join(root, "dir", "link"))
        os.symlink(self.doc("write-a.doc"), os.path.join(root, "dir", "filelink.doc"))
        out = os.path.join(self.tmp, "out")
        os.makedirs(out)
        os.symlink(outside, os.path.join(out, "dir"))
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv("-r", root, "--output-dir", out, "--report", report)
        self.assertEqual(r.returncode, 3, "outputs under a linked directory fail")
        self.assertEqual(os.listdir(outside), [], "nothing written through the link")
        statuses = {os.path.basename(x["path"]): x["status"] for x in records(report)}
        self.assertEqual(statuses["link"], "not-a-file")
        self.assertEqual(statuses["filelink.doc"], "not-a-file")
        self.assertEqual(statuses["plain.doc"], "output-error")

        # Without the link every odd name converts inside the output tree.
        os.unlink(os.path.join(out, "dir"))
        r = pfsconv("-r", root, "--output-dir", out, "--report", report, "--force")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(len(files_under(out)), 5)
        for rec in records(report):
            if rec["status"] == "converted":
                real = os.path.realpath(rec["output"] if "outputHex" not in rec
                                        else bytes.fromhex(rec["outputHex"]).decode("utf-8", "surrogateescape"))
                self.assertTrue(real.startswith(os.path.realpath(out) + os.sep), real)
        odd = [x for x in records(report) if "pathHex" in x]
        self.assertEqual(len(odd), 1, "a name that is not UTF-8 is given in hex too")
        self.assertTrue(bytes.fromhex(odd[0]["pathHex"]).endswith(b"odd\xff\x01bytes.doc"))

    def test_names_reach_standard_error_in_printable_form(self):
        name = b"dir/not\x1b[2Ja doc\x9b.doc".decode("utf-8", "surrogateescape")   # a lone C1 CSI byte
        root = self.tree({name: b"plain text\n"})
        odd = os.path.join(root, name)
        missing = os.path.join(root, "gone\npfsconv: 1 converted.doc")
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv(odd, missing, "--output-dir", out, "--report", report)
        self.assertEqual(r.returncode, 3, r.stderr)
        lines = r.stderr.split(b"\n")
        self.assertEqual(lines[-1], b"")
        for line in lines[:-1]:
            self.assertTrue(line.startswith(b"pfsconv: "), line)
            self.assertFalse(any(b < 0x20 or b == 0x7F for b in line), line)
        shown_odd = os.fsencode(os.path.join(root, "dir")) + b"/not\\e[2Ja doc\\x9b.doc"
        shown_missing = os.fsencode(root) + b"/gone\\npfsconv: 1 converted.doc"
        self.assertIn(b"cannot open " + shown_missing + b": ", r.stderr)
        # The report names each input exactly; its message shows the printable form.
        by_path = {x["path"]: x for x in records(report)}
        self.assertEqual(by_path[missing]["status"], "input-error")
        self.assertIn(shown_missing.decode(), by_path[missing]["message"])
        [odd_record] = [x for x in by_path.values() if "pathHex" in x]
        self.assertEqual(bytes.fromhex(odd_record["pathHex"]), os.fsencode(odd))
        self.assertIn(shown_odd.decode(), odd_record["message"])

    def test_listed_paths_stay_inside(self):
        sub = os.path.join(self.tmp, "work", "deep")
        os.makedirs(sub)
        shutil.copyfile(self.doc("write-a.doc"), os.path.join(self.tmp, "work", "top.doc"))
        shutil.copyfile(self.doc("write-b.doc"), os.path.join(sub, "inner.doc"))
        out = os.path.join(self.tmp, "out")
        cases = [
            ("../top.doc", "top.txt"),
            ("../../work/top.doc", "work/top.txt"),
            (os.path.join(self.tmp, "work", "deep", "inner.doc"), os.path.relpath(os.path.join(sub, "inner.txt"), "/")),
            ("./inner.doc", "inner.txt"),
            ("../deep/inner.doc", "deep/inner.txt"),
        ]
        for n, (listed, expected) in enumerate(cases):
            with self.subTest(listed=listed):
                target = out + str(n)
                r = subprocess.run([ARGS.pfsconv, "--module", ARGS.module, "--files-from", "-",
                                    "--output-dir", target], input=(listed + "\n").encode(), cwd=sub,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(files_under(target), [expected])


class Workers(BatchBase):
    def test_hangs_and_crashes_cost_one_record(self):
        layout = {"1-good.doc": "write-a.doc", "2-hang.doc": "hang.doc", "3-crash.doc": "crash.doc",
                  "4-good.doc": "write-b.doc"}
        if not ARGS.sanitized:
            layout["5-memory.doc"] = "memory.doc"
        root = self.tree(layout)
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        started = time.time()
        r = pfsconv("-r", root, "--output-dir", out, "--report", report, "--timeout", "1", "-j", "2",
                    module=ARGS.misbehaving_module)
        elapsed = time.time() - started
        self.assertEqual(r.returncode, 3, r.stderr)
        self.assertLess(elapsed, 20, "the hanging worker was stopped")
        statuses = {os.path.basename(x["path"]): x for x in records(report)}
        self.assertEqual(statuses["1-good.doc"]["status"], "converted")
        self.assertEqual(statuses["4-good.doc"]["status"], "converted")
        self.assertEqual(statuses["2-hang.doc"]["status"], "timeout")
        self.assertIn("--timeout", statuses["2-hang.doc"]["message"])
        self.assertEqual(statuses["3-crash.doc"]["status"], "crashed")
        self.assertIn("3-crash.doc", statuses["3-crash.doc"]["message"])
        if not ARGS.sanitized:
            self.assertIn(statuses["5-memory.doc"]["status"], ["crashed", "input-error"])
        self.assertEqual(sorted(files_under(out)), ["1-good.txt", "4-good.txt"], "no partial outputs")
        with open(os.path.join(out, "1-good.txt")) as f:
            self.assertEqual(f.read().split(), ["fake"])

    def test_a_document_over_the_memory_limit_is_reported_as_such(self):
        if ARGS.sanitized:
            self.skipTest("sanitizers need more address space than the limit")
        # The module keeps all the address space it can get while it sends
        # a long paragraph: the worker's writer runs out of memory, while a
        # small document converts.
        root = self.tree({"small.doc": "write-a.doc", "big.doc": "hoard.doc"})
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv("-r", root, "--output-dir", out, "--report", report, "--timeout", "60",
                    module=ARGS.misbehaving_module)
        self.assertEqual(r.returncode, 3, r.stderr)
        got = {os.path.basename(x["path"]): x for x in records(report)}
        self.assertEqual(got["small.doc"]["status"], "converted")
        big = got["big.doc"]
        self.assertEqual(big["status"], "memory-limit", big)
        self.assertIn("big.doc", big["message"])
        self.assertIn("more memory than a batch worker may use", big["message"])
        self.assertNotIn("bad_alloc", big["message"])
        self.assertEqual(big["mimeType"], "application/x-pfs-write-a")
        self.assertEqual(files_under(out), ["small.txt"])

    def test_one_worker_goes_on_after_a_hang_or_crash(self):
        # With -j 1 every document goes to the same pool slot: the worker
        # that replaces a stopped or dead one converts the rest, and the
        # digests are those of each document's own bytes.
        layout = {"1-good.doc": "write-a.doc", "2-crash.doc": "crash.doc", "3-good.doc": "write-b.doc",
                  "4-hang.doc": "hang.doc", "5-good.doc": "ibm.doc"}
        if not ARGS.sanitized:
            layout["6-memory.doc"] = "memory.doc"
            layout["7-good.doc"] = "prowrite-2.doc"
        root = self.tree(layout)
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv("-r", root, "--output-dir", out, "--report", report, "--timeout", "1", "-j", "1",
                    module=ARGS.misbehaving_module)
        self.assertEqual(r.returncode, 3, r.stderr)
        got = {os.path.basename(x["path"]): x for x in records(report)}
        self.assertEqual(sorted(got), sorted(layout))
        goods = sorted(n for n in layout if "good" in n)
        self.assertEqual(sorted(files_under(out)), [n.replace(".doc", ".txt") for n in goods])
        for name in layout:
            self.assertEqual(got[name]["sha256"], sha256(os.path.join(root, name)), name)
            self.assertEqual(got[name]["size"], os.path.getsize(os.path.join(root, name)), name)
        for name in goods:
            self.assertEqual(got[name]["status"], "converted", name)
            self.assertEqual(got[name]["outputSha256"],
                             sha256(os.path.join(out, name.replace(".doc", ".txt"))), name)
        self.assertEqual(got["2-crash.doc"]["status"], "crashed")
        self.assertEqual(got["4-hang.doc"]["status"], "timeout")
        if not ARGS.sanitized:
            self.assertIn(got["6-memory.doc"]["status"], ["crashed", "input-error"])

    def test_a_stopped_worker_costs_no_time_of_the_batch(self):
        # The batch never reads an input again: a worker stopped at its
        # limit has already told what it read.
        root = self.tree({"1-hang.doc": "hang.doc"})
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv("--module", ARGS.misbehaving_module, "-r", root, "--output-dir", os.path.join(self.tmp, "out"),
                    "--report", report, "--timeout", "1", "-j", "1")
        self.assertEqual(r.returncode, 3, r.stderr)
        rec = records(report)[0]
        self.assertEqual(rec["status"], "timeout")
        with open(os.path.join(root, "1-hang.doc"), "rb") as f:
            data = f.read()
        self.assertEqual((rec["size"], rec["sha256"]), (len(data), hashlib.sha256(data).hexdigest()))

    def test_huge_inputs_it_does_not_convert_hold_up_nothing(self):
        # The batch reads no more than the head of any input: the huge
        # files it does not convert (not documents, or whose outputs exist)
        # are hashed by the workers, so every document's answer is taken in
        # its time and no record's seconds stretch past the limit.
        root = self.tree({"1-good.doc": "write-a.doc", "3-good.doc": "write-b.doc", "5-good.doc": "ibm.doc",
                          "6-kept.doc": "prowrite-1.doc", "7-good.doc": "prowrite-2.doc"})
        huge = 2 << 30
        zeros = hashlib.sha256()
        block = bytes(1 << 20)
        for _ in range(huge >> 20):
            zeros.update(block)
        for name in ("2-huge.bin", "4-huge.bin"):
            with open(os.path.join(root, name), "wb") as f:
                f.truncate(huge)
        kept = os.path.join(root, "6-kept.doc")
        with open(kept, "r+b") as f:   # a document, then a sparse hole
            f.truncate(huge)
        out = os.path.join(self.tmp, "out")
        os.makedirs(out)
        with open(os.path.join(out, "6-kept.txt"), "w") as f:
            f.write("left as it is")
        report = os.path.join(self.tmp, "r.jsonl")
        proc = subprocess.Popen([ARGS.pfsconv, "--module", ARGS.module, "-r", root, "--output-dir", out,
                                 "--report", report, "-j", "2", "--timeout", "1"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        most = 0   # the bytes the batch process itself has read (its one thread)
        while proc.poll() is None:
            try:
                with open("/proc/%d/task/%d/io" % (proc.pid, proc.pid)) as f:   # not its workers
                    fields = dict(line.split(": ") for line in f.read().splitlines())
                most = max(most, int(fields["rchar"]))
            except (OSError, ValueError, KeyError):
                pass
            time.sleep(0.01)
        _, err = proc.communicate(timeout=120)
        self.assertEqual(proc.returncode, 0, err)
        self.assertLess(most, 16 << 20, "the batch read its inputs itself")
        got = {os.path.basename(x["path"]): x for x in records(report)}
        for name in ("1-good.doc", "3-good.doc", "5-good.doc", "7-good.doc"):
            self.assertEqual(got[name]["status"], "converted", got[name])
        for name, status in (("2-huge.bin", "not-a-document"), ("4-huge.bin", "not-a-document"),
                             ("6-kept.doc", "output-exists")):
            self.assertEqual((got[name]["status"], got[name]["size"], got[name]["sha256"]),
                             (status, huge, zeros.hexdigest() if name != "6-kept.doc" else sha256(kept)), name)
        for rec in got.values():
            self.assertLessEqual(rec["seconds"], 1.5, rec)

    def test_an_input_whose_reads_hang_is_stopped(self):
        # A file the batch only hashes (not a document) whose reads stop
        # answering: its worker is stopped once they give nothing for the
        # limit, while a long read that goes on is not.
        if ARGS.sanitized:
            self.skipTest("the sanitizers' runtime must be the first library loaded")
        root = self.tree({"1-good.doc": "write-a.doc", "3-good.doc": "write-b.doc"})
        for name, size in (("2-stalled-reads.bin", 1 << 20), ("4-long.bin", 3 << 30)):
            with open(os.path.join(root, name), "wb") as f:
                f.truncate(size)
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        r = subprocess.run([ARGS.pfsconv, "--module", ARGS.module, "-r", root, "--output-dir", out,
                            "--report", report, "-j", "2", "--timeout", "0.5"],
                           env=dict(os.environ, LD_PRELOAD=ARGS.stalled_reads),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(r.returncode, 3, r.stderr)
        got = {os.path.basename(x["path"]): x for x in records(report)}
        self.assertEqual(got["1-good.doc"]["status"], "converted")
        self.assertEqual(got["3-good.doc"]["status"], "converted")
        stalled = got["2-stalled-reads.bin"]
        self.assertEqual(stalled["status"], "input-error", stalled)
        self.assertIn("2-stalled-reads.bin", stalled["message"])
        self.assertIn("--timeout", stalled["message"])
        self.assertEqual((stalled["size"], stalled["sha256"]), (1 << 20, None))
        self.assertEqual((got["4-long.bin"]["status"], got["4-long.bin"]["size"]), ("not-a-document", 3 << 30))
        self.assertIn("sha256", got["4-long.bin"])

    def start_hanging(self, root, out, report):
        """Starts a batch of one worker with the hanging module; answers it
        once the report holds its first record (the hanging document is the
        next) and the worker pids."""
        proc = subprocess.Popen([ARGS.pfsconv, "--module", ARGS.misbehaving_module, "-r", root,
                                 "--output-dir", out, "--report", report, "--timeout", "0", "-j", "1"],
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

    def test_nothing_but_non_documents_is_status_1(self):
        root = self.tree({"a.txt": b"plain text, no document", "b.txt": b"more of it"})
        listed = os.path.join(self.tmp, "list")
        with open(listed, "w") as f:
            f.write("%s\n%s\n" % (os.path.join(root, "a.txt"), os.path.join(root, "b.txt")))
        for args in (["--files-from", listed], ["-r", root]):
            with self.subTest(args=args[0]):
                r = pfsconv(*args, "--output-dir", os.path.join(self.tmp, "out"))
                self.assertEqual(r.returncode, 1, r.stderr)

    def test_a_stopping_signal_stops_cleanly(self):
        root = self.tree({"1-good.doc": "write-a.doc", "2-hang.doc": "hang.doc", "3-good.doc": "write-b.doc"})
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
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

    def test_off_a_terminal_only_the_summary(self):
        root = self.tree({"a.doc": "write-a.doc", "b.txt": b"notes\n"})
        r = pfsconv("-r", root, "--output-dir", os.path.join(self.tmp, "out"))
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr, b"pfsconv: 1 converted, 1 skipped (not documents), 0 failed\n")
        r = pfsconv("-q", "-r", root, "--output-dir", os.path.join(self.tmp, "out2"))
        self.assertEqual(r.stderr, b"")

    def test_a_rerun_says_in_one_line_what_it_left(self):
        root = self.tree({"a.doc": "write-a.doc", "b.doc": "write-b.doc", "c/d.doc": "ibm.doc"})
        out = os.path.join(self.tmp, "out")
        self.assertEqual(pfsconv("-r", root, "--output-dir", out).returncode, 0)
        r = pfsconv("-r", root, "--output-dir", out)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, b"pfsconv: 0 converted, 0 skipped (not documents), 0 failed; 3 outputs exist "
                                   b"and were left as they are (give --force to overwrite them)\n")
        os.unlink(os.path.join(out, "a.txt"))
        r = pfsconv("-r", root, "--output-dir", out)
        self.assertEqual(r.stderr, b"pfsconv: 1 converted, 0 skipped (not documents), 0 failed; 2 outputs exist "
                                   b"and were left as they are (give --force to overwrite them)\n")

    def test_progress_bar_on_a_terminal(self):
        import pty
        root = self.tree({"a.doc": "write-a.doc", "b.doc": "write-b.doc", "n.txt": "notes.txt"})
        master, slave = pty.openpty()
        proc = subprocess.Popen([ARGS.pfsconv, "--module", ARGS.module, "-r", root, "--output-dir",
                                 os.path.join(self.tmp, "out")], stdout=subprocess.PIPE, stderr=slave)
        os.close(slave)
        seen = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        proc.wait(timeout=30)
        os.close(master)
        self.assertEqual(proc.returncode, 0)
        self.assertIn(b"3/3", seen)
        self.assertIn(b"0 failed", seen)
        self.assertIn(b"/s", seen)


class Parallel(BatchBase):
    def test_gnu_parallel_drives_files_from(self):
        if shutil.which("parallel") is None:
            self.skipTest("GNU parallel is not installed")
        names = ["write-a.doc", "write-b.doc", "ibm.doc", "prowrite-1.doc", "prowrite-2.doc",
                 "first-choice-2.doc", "first-choice-3.doc", "notes.txt"]
        root = self.tree({"archive/" + n: n for n in names})
        listing = "\n".join("archive/" + n for n in names) + "\n"
        out = os.path.join(self.tmp, "out")
        reports = os.path.join(self.tmp, "reports")
        os.makedirs(reports)
        # The README's recipe, on this machine only: chunks of the list, one
        # pfsconv per chunk, one report per chunk, merged afterwards.
        cmd = ("parallel --will-cite --pipe -N3 --halt never "
               "'{pfsconv} --module {module} --files-from - --output-dir {out} --to odt "
               "--report {reports}/part-{{#}}.jsonl'").format(
                   pfsconv=ARGS.pfsconv, module=ARGS.module, out=out, reports=reports)
        r = subprocess.run(cmd, shell=True, input=listing.encode(), cwd=root,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        merged = []
        for part in sorted(os.listdir(reports)):
            merged += records(os.path.join(reports, part))
        self.assertEqual(sorted(x["path"] for x in merged), sorted("archive/" + n for n in names))
        self.assertEqual(len(files_under(out)), 7)
        self.assertEqual(sum(1 for x in merged if x["status"] == "converted"), 7)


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


class Install(unittest.TestCase):
    def test_install_layout_and_installed_pfsconv_finds_its_module(self):
        prefix = tempfile.mkdtemp(prefix="pfs-install-")
        try:
            r = subprocess.run(["cmake", "--install", ARGS.build_dir, "--prefix", prefix],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertEqual(r.returncode, 0, r.stderr)
            for rel in ["bin/pfsconv", "lib/pfsfilter/libpfsfilter.so", "include/pfsfilter/pfsfilter.h",
                        "share/pfsfilter/pfsfilter.magic", "share/man/man1/pfsconv.1"]:
                with self.subTest(rel):
                    self.assertTrue(os.path.exists(os.path.join(prefix, rel)), rel)
            env = {k: v for k, v in os.environ.items() if k != "PFSFILTER_MODULE"}
            made = os.path.join(prefix, "docs")
            subprocess.run([ARGS.make_documents, made], check=True)
            r = subprocess.run([os.path.join(prefix, "bin", "pfsconv"), "--version"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertEqual(r.returncode, 0, r.stderr)
            said = (r.stdout + r.stderr).decode()
            self.assertIn(prefix, said)
            self.assertIn("lib/pfsfilter/libpfsfilter.so", said)
            r = subprocess.run([os.path.join(prefix, "bin", "pfsconv"), os.path.join(made, "styled.doc")], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn(b"Boldword", r.stdout)
            if shutil.which("file"):
                r = subprocess.run(["file", "-b", "-m", os.path.join(prefix, "share/pfsfilter/pfsfilter.magic"),
                                    os.path.join(made, "styled.doc")], stdout=subprocess.PIPE)
                self.assertEqual(r.stdout.strip(), b"PFS: WRITE B document")
            if shutil.which("man"):
                r = subprocess.run(["man", "-l", os.path.join(prefix, "share/man/man1/pfsconv.1")],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=dict(env, MANPAGER="cat"))
                self.assertIn(b"--files-from", r.stdout.replace(b"\xe2\x80\x90", b"-"))
        finally:
            shutil.rmtree(prefix, ignore_errors=True)

    def test_manual_page_names_every_option(self):
        help_text = subprocess.run([ARGS.pfsconv, "--help"], stdout=subprocess.PIPE).stdout.decode()
        page = open(os.path.join(os.path.dirname(__file__), "..", "..", "..", "docs", "pfsconv.1")).read()
        page = page.replace("\\-", "-")
        import re
        for option in sorted(set(re.findall(r"(?<![\w-])(--[a-z][a-z-]+|-[a-zA-Z])\b", help_text))):
            with self.subTest(option):
                self.assertIn(option, page)


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--pfsconv", required=True)
    ap.add_argument("--module", required=True)
    ap.add_argument("--misbehaving-module", required=True)
    ap.add_argument("--make-documents", required=True)
    ap.add_argument("--no-unnamed-files", required=True)
    ap.add_argument("--stalled-reads", required=True)
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--sanitized", action="store_true")
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
