#!/usr/bin/env python3
"""Every document converted to EPUB and read back.

For each document (the checked-in samples and one of each kind written by
the document builder):
  - pfsconv --to epub twice gives the same bytes;
  - unzip lists and tests the package; its first entry is the mimetype,
    stored, holding application/epub+zip;
  - container.xml names the package file, whose spine names XHTML files
    that all parse as XML;
  - the words of the book, in spine order, equal the words of
    `pfsconv --to text` (header lines first, footer lines last);
  - the package file carries the source's name, size and SHA-256;
  - EPUBCheck (Debian's epubcheck) finds no error in the samples' books.
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from testscript import make_documents, parser, run, sample_names  # noqa: E402

OPF = "{http://www.idpf.org/2007/opf}"
CONTAINER = "{urn:oasis:names:tc:opendocument:xmlns:container}"
XHTML = "{http://www.w3.org/1999/xhtml}"
EPUBCHECK = "/usr/share/java/epubcheck.jar"


def epubcheck_errors(path):
    """EPUBCheck's errors and fatal errors about the book (warnings aside)."""
    r = run(["java", "-jar", EPUBCHECK, "--quiet", path])
    lines = (r.stdout + r.stderr).decode("utf-8", "replace").splitlines()
    return [l for l in lines if l.startswith(("ERROR", "FATAL"))] or ([] if r.returncode == 0 else lines)


def book_words(path, work):
    """The words of the book's XHTML files in spine order."""
    listing = run(["unzip", "-Z1", path])
    if listing.returncode != 0:
        raise AssertionError("unzip cannot list it: " + listing.stderr.decode())
    tested = run(["unzip", "-tq", path])
    if tested.returncode != 0:
        raise AssertionError("unzip -t fails: " + tested.stdout.decode() + tested.stderr.decode())
    names = listing.stdout.decode().split()
    if names[0] != "mimetype":
        raise AssertionError("the first entry is %r, not mimetype" % names[0])
    with zipfile.ZipFile(path) as z:
        info = z.infolist()[0]
        if info.compress_type != zipfile.ZIP_STORED or z.read("mimetype") != b"application/epub+zip":
            raise AssertionError("the mimetype entry is compressed or wrong")
    out = os.path.join(work, "unzipped")
    shutil.rmtree(out, ignore_errors=True)
    subprocess.run(["unzip", "-q", path, "-d", out], check=True)
    container = ET.parse(os.path.join(out, "META-INF", "container.xml"))
    opf_path = container.find(".//%srootfile" % CONTAINER).get("full-path")
    opf = ET.parse(os.path.join(out, opf_path))
    base = os.path.dirname(opf_path)
    items = {i.get("id"): i.get("href") for i in opf.iter(OPF + "item")}
    words = []
    for ref in opf.iter(OPF + "itemref"):
        xhtml = ET.parse(os.path.join(out, base, items[ref.get("idref")]))
        body = xhtml.find(XHTML + "body")
        for para in body.iter(XHTML + "p"):
            words.extend("".join(para.itertext()).split())
    return words, opf


def main():
    args = parser("--pfsconv", "--make-documents", "--samples").parse_args()
    if shutil.which("unzip") is None:
        print("unzip is missing; install the Debian package unzip (tools/deps.sh does)")
        return 1
    if not os.path.exists(EPUBCHECK) or shutil.which("java") is None:
        print("EPUBCheck is missing; install the Debian package epubcheck (tools/deps.sh does)")
        return 1

    failures = 0
    with tempfile.TemporaryDirectory() as work:
        docs = make_documents(args.make_documents, work)
        inputs = [os.path.join(args.samples, n) for n in sample_names(args.samples)]
        inputs += sorted(os.path.join(docs, f) for f in os.listdir(docs))
        for doc in inputs:
            name = os.path.basename(doc)
            text = run([args.pfsconv, "-q", "-t", "text", doc])
            if text.returncode == 1:
                continue   # the builder's non-documents
            try:
                first, second = os.path.join(work, "a.epub"), os.path.join(work, "b.epub")
                for out in (first, second):
                    r = run([args.pfsconv, "-q", "-t", "epub", doc, "-o", out])
                    if r.returncode not in (0, 4):
                        raise AssertionError("pfsconv failed: " + r.stderr.decode())
                if open(first, "rb").read() != open(second, "rb").read():
                    raise AssertionError("two runs gave different books")
                words, opf = book_words(first, work)
                expected = text.stdout.decode("utf-8").split()
                if words != expected:
                    at = next((i for i, (a, b) in enumerate(zip(words, expected)) if a != b),
                              min(len(words), len(expected)))
                    raise AssertionError("words differ at %d: book %r, text %r" %
                                         (at, words[at:at + 5], expected[at:at + 5]))
                meta = {m.get("name"): m.get("content") for m in opf.iter(OPF + "meta") if m.get("name")}
                data = open(doc, "rb").read()
                want = {"source-name": name, "source-size": str(len(data)),
                        "source-sha256": hashlib.sha256(data).hexdigest()}
                for key, value in want.items():
                    if meta.get(key) != value:
                        raise AssertionError("%s is %r, not %r" % (key, meta.get(key), value))
                if doc.startswith(args.samples):
                    errors = epubcheck_errors(first)
                    if errors:
                        raise AssertionError("EPUBCheck: " + "; ".join(errors[:5]))
                print("ok %s: %d words" % (name, len(words)))
            except (AssertionError, ET.ParseError) as e:
                failures += 1
                print("FAIL %s: %s" % (name, e))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
