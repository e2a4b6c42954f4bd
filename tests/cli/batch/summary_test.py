#!/usr/bin/env python3
"""What a batch says on standard error and in its exit status: the summary
line off a terminal, a rerun's one line, the progress bar on a terminal,
and status 1 for nothing but non-documents.
"""
import os
import subprocess

from batchscript import ARGS, BatchBase, pfsconv, main


class Summary(BatchBase):
    def test_nothing_but_non_documents_is_status_1(self):
        root = self.tree({"a.txt": b"plain text, no document", "b.txt": b"more of it"})
        listed = os.path.join(self.tmp, "list")
        with open(listed, "w") as f:
            f.write("%s\n%s\n" % (os.path.join(root, "a.txt"), os.path.join(root, "b.txt")))
        for args in (["--files-from", listed], ["-r", root]):
            with self.subTest(args=args[0]):
                r = pfsconv(*args, "--output-dir", os.path.join(self.tmp, "out"))
                self.assertEqual(r.returncode, 1, r.stderr)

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


if __name__ == "__main__":
    main()
