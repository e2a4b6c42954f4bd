#!/usr/bin/env python3
"""How a batch's inputs are given and where their outputs land: files
named on the command line side by side in --output-dir (two of the same
name refused before anything is written, a folder told to need -r), a
tree given with -r mirrored below it wherever it lies, and the list of
--files-from read line by line, each line no longer than a path, while
the batch holds little for each input.
"""
import os
import shutil

from batchscript import ARGS, BatchBase, files_under, pfsconv, records, main


class NamedFiles(BatchBase):
    def test_named_files_land_side_by_side(self):
        deep = os.path.join(self.tmp, "a", "b")
        os.makedirs(deep)
        shutil.copyfile(self.doc("write-a.doc"), os.path.join(deep, "letter.pfs"))
        shutil.copyfile(self.doc("write-b.doc"), os.path.join(self.tmp, "memo.pfs"))
        out = os.path.join(self.tmp, "conv")
        for named in ([os.path.join(deep, "letter.pfs"), os.path.join(self.tmp, "memo.pfs")],   # absolute
                      ["a/b/letter.pfs", "memo.pfs"], ["a/b/../b/letter.pfs", "./memo.pfs"]):
            with self.subTest(named=named):
                shutil.rmtree(out, ignore_errors=True)
                r = pfsconv(*named, "--output-dir", "conv", cwd=self.tmp)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(files_under(out), ["letter.txt", "memo.txt"])

    def test_two_named_files_of_the_same_name_are_refused_before_anything_is_written(self):
        for sub in ("x", "y"):
            os.makedirs(os.path.join(self.tmp, sub))
            shutil.copyfile(self.doc("write-a.doc"), os.path.join(self.tmp, sub, "letter.pfs"))
        first, second = os.path.join(self.tmp, "x", "letter.pfs"), os.path.join(self.tmp, "y", "letter.pfs")
        out = os.path.join(self.tmp, "conv")
        r = pfsconv(self.doc("write-b.doc"), first, second, "--output-dir", out)
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn(os.fsencode(first) + b" and " + os.fsencode(second) + b" have the same name", r.stderr)
        self.assertIn(b"-r", r.stderr)
        self.assertFalse(os.path.exists(out), "nothing written, not even the output directory")

    def test_a_named_folder_is_told_to_need_r(self):
        # A folder of the same name as a file beside it is no clash: it
        # has no output.
        folder = self.tree({"a.doc": "write-a.doc"})
        same_name = os.path.join(self.tmp, "other", "in")
        os.makedirs(os.path.dirname(same_name))
        shutil.copyfile(self.doc("write-b.doc"), same_name)
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv(same_name, folder, "--output-dir", os.path.join(self.tmp, "out"), "--report", report)
        self.assertIn(b"pfsconv: " + os.fsencode(folder) + b" is a directory; give -r " + os.fsencode(folder),
                      r.stderr)
        self.assertEqual([x["status"] for x in records(report)], ["converted", "not-a-file"])


class Trees(BatchBase):
    def test_a_tree_mirrors_below_itself_wherever_it_lies(self):
        root = self.tree({"letters/a.doc": "write-a.doc", "b.doc": "write-b.doc"})
        parent = os.path.dirname(root)
        for given, cwd in ((root, "/"), (os.path.relpath(root, parent), parent), ("./in/", parent),
                           ("../../in", os.path.join(root, "letters"))):
            with self.subTest(given=given):
                out = os.path.join(self.tmp, "conv")
                shutil.rmtree(out, ignore_errors=True)
                r = pfsconv("-r", given, "--output-dir", out, cwd=cwd)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(files_under(out), ["b.txt", "letters/a.txt"])


class Lists(BatchBase):
    def test_a_line_that_is_no_path_stops_the_list(self):
        cases = [
            ("a NUL byte", b"a.doc\nb\x00c.doc\n", b"line 2 of the list of files", b"NUL"),
            ("a line longer than any path", b"a.doc\n\n" + b"d/" * 2048 + b"\n", b"line 3 of the list of files",
             b"longer than 4095 bytes"),
        ]
        for what, content, where, why in cases:
            with self.subTest(what):
                listed = os.path.join(self.tmp, "list.txt")
                with open(listed, "wb") as f:
                    f.write(content)
                out = os.path.join(self.tmp, "out")
                r = pfsconv("--files-from", listed, "--output-dir", out)
                self.assertEqual(r.returncode, 3, r.stderr)
                self.assertIn(where + b" " + os.fsencode(listed), r.stderr)
                self.assertIn(why, r.stderr)
                self.assertFalse(os.path.exists(out))

    def test_an_endless_list_is_refused_at_its_first_line(self):
        # /dev/zero is one line of NUL bytes that never ends.
        limit = None if ARGS.sanitized else 1 << 30
        r = pfsconv("--files-from", "/dev/zero", "--output-dir", os.path.join(self.tmp, "out"),
                    address_space=limit)
        self.assertEqual(r.returncode, 3, r.stderr)
        self.assertIn(b"line 1 of the list of files /dev/zero holds a NUL byte", r.stderr)

    def test_the_batch_holds_little_for_each_input(self):
        # 150 000 inputs (one file that is no document, listed again and
        # again) in 128 MiB of address space: a kilobyte kept for each
        # would not fit.
        if ARGS.sanitized:
            self.skipTest("sanitizers need more address space than the limit")
        notes = self.doc("notes.txt")
        listed = os.path.join(self.tmp, "list.txt")
        with open(listed, "w") as f:
            f.write((notes + "\n") * 150000)
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv("--files-from", listed, "--output-dir", os.path.join(self.tmp, "out"), "-q",
                    "--report", report, address_space=128 << 20, timeout=300)
        self.assertEqual(r.returncode, 1, r.stderr)
        with open(report, "rb") as f:
            f.seek(-400, os.SEEK_END)
            last = f.read().splitlines()[-1]
        self.assertIn(b'"status":"not-a-document"', last)


if __name__ == "__main__":
    main()
