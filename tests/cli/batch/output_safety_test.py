#!/usr/bin/env python3
"""The output tree's safety: whatever the inputs' names, nothing is written
outside the output directory, --force never replaces an input of the
batch, and names reach standard error in printable form.
"""
import os
import shutil
import subprocess

from batchscript import ARGS, BatchBase, files_under, pfsconv, records, sha256, main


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

    def test_force_never_replaces_another_input(self):
        # Each case: the tree, and the input whose output would land on
        # another input (x.doc's x.txt), which must stay as it was.
        cases = [
            ("a document", {"x.doc": "write-a.doc", "x.txt": "write-b.doc"}),
            ("a file that is no document", {"x.doc": "write-a.doc", "x.txt": b"notes kept as they are\n"}),
            ("a file the batch passes over", {"x.doc": "write-a.doc", "x.txt": None}),
        ]
        for what, layout in cases:
            with self.subTest(what):
                shutil.rmtree(os.path.join(self.tmp, "in"), ignore_errors=True)
                root = self.tree({k: v for k, v in layout.items() if v is not None})
                if layout["x.txt"] is None:   # a link, which the walk does not follow
                    os.symlink(self.doc("notes.txt"), os.path.join(root, "x.txt"))
                kept = os.path.join(root, "x.txt")
                before = os.readlink(kept) if os.path.islink(kept) else sha256(kept)
                report = os.path.join(self.tmp, "r.jsonl")
                r = pfsconv("-r", root, "--output-dir", root, "-t", "txt", "--force", "--report", report)
                self.assertEqual(r.returncode, 3, r.stderr)
                after = os.readlink(kept) if os.path.islink(kept) else sha256(kept)
                self.assertEqual(after, before, "the input x.txt is as it was")
                rec = {os.path.basename(x["path"]): x for x in records(report)}["x.doc"]
                self.assertEqual((rec["status"], rec["output"]), ("output-error", None))
                self.assertIn("an input of this batch", rec["message"])
                self.assertIn(kept, rec["message"])
                self.assertIn("--output-dir", rec["message"])

    def test_force_never_replaces_an_input_listed_later(self):
        # The input an output would replace comes later in the list, by
        # another name (a hard link).
        work = os.path.join(self.tmp, "work")
        os.makedirs(work)
        shutil.copyfile(self.doc("write-a.doc"), os.path.join(work, "x.doc"))
        shutil.copyfile(self.doc("write-b.doc"), os.path.join(work, "memo.pfs"))
        os.link(os.path.join(work, "memo.pfs"), os.path.join(work, "x.txt"))
        before = sha256(os.path.join(work, "x.txt"))
        r = pfsconv("--files-from", "-", "--output-dir", ".", "--force", cwd=work,
                    stdin=b"x.doc\nmemo.pfs\n")
        self.assertEqual(r.returncode, 3, r.stderr)
        self.assertIn(b"would replace memo.pfs, an input of this batch", r.stderr)
        self.assertEqual(sha256(os.path.join(work, "x.txt")), before)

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


if __name__ == "__main__":
    main()
