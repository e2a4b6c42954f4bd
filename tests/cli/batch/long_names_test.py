#!/usr/bin/env python3
"""Outputs whose names come near the 255 bytes a folder's entry may have:
their temporary files fit beside them, in single-file mode and in a batch,
with unnamed temporary files and without (where they have names from the
start), and the next run still finds and removes what a killed one left of
such an output.
"""
import os
import subprocess

from batchscript import ARGS, BatchBase, files_under, pfsconv, main

NAME_MAX = 255
# Names of these lengths in bytes, the extension included; "é" takes two.
LENGTHS = (200, 239, 240, 247, 250, 254, 255)


def long_name(length, extension, letter="a"):
    """A name of length bytes ending in extension, of one-byte letters or of
    two-byte "é" (one "a" evens out an odd length)."""
    room = length - len(extension)
    if letter == "é":
        return "a" * (room % 2) + "é" * (room // 2) + extension
    return letter * room + extension


class LongNames(BatchBase):
    def environments(self):
        """With unnamed temporary files and, but under the sanitizers (whose
        runtime must be the first library loaded), without them."""
        yield "unnamed", {}
        if not ARGS.sanitized:
            yield "named", {"LD_PRELOAD": ARGS.no_unnamed_files}

    def run_with(self, env, *args):
        saved = dict(os.environ)
        os.environ.update(env)
        try:
            return pfsconv(*args)
        finally:
            os.environ.clear()
            os.environ.update(saved)

    def test_a_single_output_of_any_name_that_fits_is_written(self):
        for label, env in self.environments():
            for letter in ("a", "é"):
                for length in LENGTHS:
                    with self.subTest(files=label, letter=letter, length=length):
                        out_dir = os.path.join(self.tmp, "single-%s-%s-%d" % (label, letter == "a", length))
                        os.makedirs(out_dir)
                        name = long_name(length, ".txt", letter)
                        self.assertEqual(len(name.encode()), length)
                        r = self.run_with(env, self.doc("write-a.doc"), "-o", os.path.join(out_dir, name))
                        self.assertEqual(r.returncode, 0, r.stderr)
                        self.assertEqual(os.listdir(out_dir), [name], "the output, and nothing beside it")

    def test_a_batch_writes_outputs_of_any_name_that_fits(self):
        for label, env in self.environments():
            with self.subTest(files=label):
                layout = {long_name(length, ".doc", letter): "write-b.doc"
                          for length in LENGTHS for letter in ("a", "é")}
                root = self.tree(layout)
                out = os.path.join(self.tmp, "batch-" + label)
                r = self.run_with(env, "-r", root, "--output-dir", out)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(files_under(out), sorted(n[:-4] + ".txt" for n in layout))

    def test_what_a_killed_run_left_of_a_long_name_is_removed(self):
        # A killed run's leftover: the temporary name cut to fit, as the
        # run that was killed made it.
        for letter in ("a", "é"):
            with self.subTest(letter=letter):
                out_dir = os.path.join(self.tmp, "left-" + ("ascii" if letter == "a" else "utf8"))
                os.makedirs(out_dir)
                name = long_name(NAME_MAX, ".txt", letter)
                stem = name.encode()[:NAME_MAX - len(".") - len(".pfsconv-XXXXXX")]
                stem = stem.decode("utf-8", "ignore").encode()   # never half a character
                leftover = (b"." + stem + b".pfsconv-Zz9Zz9").decode()
                self.assertLessEqual(len(leftover.encode()), NAME_MAX)
                with open(os.path.join(out_dir, leftover), "w") as f:
                    f.write("half")
                other = ".other.txt.pfsconv-Zz9Zz9"
                with open(os.path.join(out_dir, other), "w") as f:
                    f.write("someone else's")
                r = pfsconv(self.doc("write-a.doc"), "-o", os.path.join(out_dir, name))
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(sorted(os.listdir(out_dir)), sorted([name, other]))
                # A batch into the same folder removes it too.
                with open(os.path.join(out_dir, leftover), "w") as f:
                    f.write("half")
                root = self.tree({name[:-4] + ".doc": "write-a.doc"})
                r = pfsconv("-r", root, "--output-dir", out_dir, "--force")
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(sorted(os.listdir(out_dir)), sorted([name, other]))
                os.unlink(os.path.join(root, name[:-4] + ".doc"))


if __name__ == "__main__":
    main()
