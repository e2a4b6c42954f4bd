"""What the batch's test scripts share: their command line (the programs
under test, the misbehaving module, the preloaded file systems, the build
folder, and --sanitized for a build under the sanitizers), running
pfsconv, the report's records, the files of a tree, digests, and the
base of their cases, which has the document builder write its documents
and makes small trees of them.

Each group of cases builds a small tree of documents, runs pfsconv on it
and checks what lands where.  A script imports what it needs from here and
ends with main().
"""
import argparse
import hashlib
import json
import os
import resource
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import testscript  # noqa: E402

ARGS = argparse.Namespace()   # filled by main()


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def pfsconv(*args, module=None, stdin=None, timeout=120, address_space=None, cwd=None):
    """address_space: a limit in bytes for pfsconv and its workers; cwd:
    the folder it runs in."""
    cmd = [ARGS.pfsconv, "--module", module or ARGS.module] + list(args)
    limit = None
    if address_space is not None:
        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    return testscript.run(cmd, input=stdin, timeout=timeout, preexec_fn=limit, cwd=cwd)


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
        self.docs = testscript.make_documents(ARGS.make_documents, self.tmp)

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


def main():
    """Reads the command line into ARGS and runs the calling script's cases;
    what the parser does not know goes to unittest."""
    ap = testscript.parser("--pfsconv", "--module", "--misbehaving-module", "--make-documents",
                           "--no-unnamed-files", "--stalled-reads", "--placing-faults", "--build-dir")
    ap.add_argument("--sanitized", action="store_true")
    _, rest = ap.parse_known_args(namespace=ARGS)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
