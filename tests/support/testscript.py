"""What the test scripts share: their command line (the programs and folders
under test, each a required option), running a program with its output
captured, the sample documents, and the exit status that marks a test
skipped.  A script imports it by path:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
    import testscript
"""
import argparse
import os
import subprocess

SKIP = 77   # the tests' SKIP_RETURN_CODE


def parser(*options):
    """An argument parser with each of options ("--pfsconv", "--samples",
    "--make-documents", ...) required; a script adds its own."""
    ap = argparse.ArgumentParser()
    for option in options:
        ap.add_argument(option, required=True)
    return ap


def run(cmd, **kw):
    """Runs cmd with its standard output and error captured (bytes)."""
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def sample_names(folder):
    """The names of the sample documents (*.pfs) in folder, sorted."""
    return sorted(n for n in os.listdir(folder) if n.endswith(".pfs"))


# The documents the document builder writes of each kind, and the one of
# every attribute: all the real module converts cleanly.
CLEAN_DOCUMENTS = ("write-a.doc", "write-b.doc", "ibm.doc", "prowrite-1.doc", "prowrite-2.doc",
                   "first-choice-2.doc", "first-choice-3.doc", "styled.doc")


def make_documents(program, work):
    """Has the document builder (program: pfs_make_test_documents) write its
    documents into work/docs; answers that folder."""
    docs = os.path.join(work, "docs")
    subprocess.run([program, docs], check=True)
    return docs
