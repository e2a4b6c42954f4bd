#!/usr/bin/env python3
"""Every document converted to ODT and opened by a real client.

For each document (the checked-in samples and one of each kind written by
the document builder):
  - pfsconv --to odt twice gives the same bytes, and the same again on
    standard output through a pipe (unzip -t and file(1) take it for an
    ODT); the package's mimetype comes first, stored; every XML part and the
    --to fodt file are well formed (xmllint);
  - LibreOffice, headless with a private profile, converts the ODT back to
    text, which matches `pfsconv --to text --no-headers` in its words and
    paragraphs (LibreOffice's text export leaves out headers and footers);
  - the header and footer lines stand in the page style, and printed by
    LibreOffice they stand apart from the body.
Exit status 77 (skipped) when soffice or xmllint is missing.
"""
import json
import os
import re
import shutil
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from testscript import CLEAN_DOCUMENTS, SKIP, make_documents, parser, run  # noqa: E402

STYLE_NS = "urn:oasis:names:tc:opendocument:xmlns:style:1.0"


def paragraphs(text):
    """The paragraphs of a text as lists of words. A form feed (page break)
    ends a paragraph, as the ODT starts a new paragraph on the next page;
    blank paragraphs at the end do not count."""
    text = text.lstrip("\ufeff").replace("\r\n", "\n")
    result = []
    for line in text.split("\n"):
        if "\f" in line:
            result.extend(piece.split() for piece in line.split("\f") if piece.strip())
        else:
            result.append(line.split())
    while result and not result[-1]:
        result.pop()
    return result


LINE = re.compile(r'<line xMin="[^"]*" yMin="([^"]*)" xMax="[^"]*" yMax="([^"]*)">(.*?)</line>', re.S)
WORD = re.compile(r"<word[^>]*>(.*?)</word>", re.S)


def printed_lines(pdf, page):
    """The lines of a printed page, top to bottom: (top, bottom, words)."""
    layout = run(["pdftotext", "-bbox-layout", "-f", str(page), "-l", str(page), pdf, "-"]).stdout.decode(
        errors="replace")
    lines = [(float(top), float(bottom), " ".join(WORD.findall(words))) for top, bottom, words in LINE.findall(layout)]
    return sorted(lines)


def block_spacing_problems(pdf, info, full_page):
    """Whether the header and the footer of page 1 stand apart from the body
    by at least half a line; the footer only on a page the body fills."""
    lines = printed_lines(pdf, 1)
    headers, footers = len(info["header"]), len(info["footer"])
    problems = []
    pairs = []
    if headers and len(lines) > headers:
        pairs.append(("header", lines[headers - 1], lines[headers]))
    if footers and full_page and len(lines) > footers:
        pairs.append(("footer", lines[-footers - 1], lines[-footers]))
    for block, above, below in pairs:
        gap, height = below[0] - above[1], above[1] - above[0]
        if gap < height / 2:
            problems.append("the %s sits on the body: %.1f pt between %r and %r, lines %.1f pt high"
                            % (block, gap, above[2], below[2], height))
    return problems


def main():
    args = parser("--pfsconv", "--make-documents", "--samples").parse_args()

    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice is None:
        print("skipped: soffice (libreoffice-writer-nogui) is not installed")
        return SKIP
    if shutil.which("xmllint") is None:
        print("skipped: xmllint (libxml2-utils) is not installed")
        return SKIP

    failures = []
    with tempfile.TemporaryDirectory(prefix="pfs-lo-") as work:
        docs = make_documents(args.make_documents, work)
        inputs = []
        if os.path.isdir(args.samples):
            inputs += [os.path.join(args.samples, n) for n in sorted(os.listdir(args.samples))
                       if os.path.isfile(os.path.join(args.samples, n))]
        inputs += [os.path.join(docs, name) for name in CLEAN_DOCUMENTS]

        odt_dir = os.path.join(work, "odt")
        os.makedirs(odt_dir)
        cases = []
        for i, path in enumerate(inputs):
            ident = run([args.pfsconv, "--identify", "--json", path])
            if ident.returncode != 0:
                continue   # not a document (a README among the samples, say)
            stem = "%02d-%s" % (i, os.path.splitext(os.path.basename(path))[0])
            odt = os.path.join(odt_dir, stem + ".odt")
            cases.append((path, stem, odt))

            def fail(what):
                failures.append("%s: %s" % (path, what))

            r1 = run([args.pfsconv, "--to", "odt", path, "-o", odt])
            again = os.path.join(work, stem + ".again.odt")
            r2 = run([args.pfsconv, "--to", "odt", path, "-o", again])
            if r1.returncode not in (0,) or r2.returncode != 0:
                fail("pfsconv --to odt failed: " + r1.stderr.decode(errors="replace"))
                continue
            with open(odt, "rb") as a, open(again, "rb") as b:
                if a.read() != b.read():
                    fail("two runs gave different packages")
            with zipfile.ZipFile(odt) as z:
                infos = z.infolist()
                if not infos or infos[0].filename != "mimetype" or infos[0].compress_type != zipfile.ZIP_STORED:
                    fail("the package does not open with a stored mimetype")
                elif z.read("mimetype") != b"application/vnd.oasis.opendocument.text":
                    fail("wrong mimetype")
                for info in infos[1:]:
                    part = os.path.join(work, stem + "." + info.filename.replace("/", "_"))
                    with open(part, "wb") as f:
                        f.write(z.read(info))
                    lint = run(["xmllint", "--noout", part])
                    if lint.returncode != 0:
                        fail("%s is not well formed: %s" % (info.filename, lint.stderr.decode(errors="replace")))
                styles = ET.fromstring(z.read("styles.xml"))
            fodt = os.path.join(work, stem + ".fodt")
            r3 = run([args.pfsconv, "--to", "fodt", path, "-o", fodt])
            lint = run(["xmllint", "--noout", fodt])
            if r3.returncode != 0 or lint.returncode != 0:
                fail("the flat XML is not well formed: " + lint.stderr.decode(errors="replace"))
            # The package through a pipe: the same bytes, which unzip and
            # file(1) take for an ODT; LibreOffice converts this copy below.
            piped = run([args.pfsconv, "--to", "odt", path, "-o", "-"])
            piped_odt = os.path.join(odt_dir, stem + ".piped.odt")
            with open(piped_odt, "wb") as f:
                f.write(piped.stdout)
            with open(odt, "rb") as f:
                if piped.returncode != 0 or piped.stdout != f.read():
                    fail("--to odt -o - is not the package that -o FILE.odt writes")
            tested = run(["unzip", "-t", piped_odt])
            if tested.returncode != 0:
                fail("unzip -t refuses the piped ODT: " + tested.stdout.decode(errors="replace"))
            kind = run(["file", "-b", piped_odt]).stdout.decode(errors="replace").strip()
            if kind != "OpenDocument Text":
                fail("file(1) takes the piped ODT for %r" % kind)

            # Header and footer lines in the page style.
            info = json.loads(run([args.pfsconv, "--info", path]).stdout)
            for block, tag in (("header", "header"), ("footer", "footer")):
                want = [" ".join(line["text"].split()) for line in info[block]]
                got = []
                for element in styles.iter("{%s}%s" % (STYLE_NS, tag)):
                    got.append(" ".join("".join(element.itertext()).split()))
                joined = " ".join(got)
                for line in want:
                    if line and line not in joined:
                        fail("%s line %r is not in the page style's %s (%r)" % (block, line, tag, joined))

        if not cases:
            print("no documents to convert")
            return 1

        # One LibreOffice run converts them all.
        profile = os.path.join(work, "profile")
        started = time.time()
        lo = run([soffice, "--headless", "--norestore", "-env:UserInstallation=file://" + profile,
                  "--convert-to", "txt:Text", "--outdir", os.path.join(work, "txt")]
                 + [odt for _, _, odt in cases]
                 + [os.path.join(odt_dir, stem + ".piped.odt") for _, stem, _ in cases], timeout=300)
        print("LibreOffice converted %d documents in %.1f s" % (len(cases), time.time() - started))
        for path, stem, odt in cases:
            txt = os.path.join(work, "txt", stem + ".txt")
            piped_txt = os.path.join(work, "txt", stem + ".piped.txt")
            if not os.path.exists(txt) or not os.path.exists(piped_txt):
                failures.append("%s: LibreOffice did not convert the ODT: %s" % (path, lo.stderr.decode(errors="replace")))
                continue
            with open(txt, encoding="utf-8", errors="replace") as f:
                office = paragraphs(f.read())
            with open(piped_txt, encoding="utf-8", errors="replace") as f:
                if paragraphs(f.read()) != office:
                    failures.append("%s: LibreOffice reads the piped ODT otherwise than the file" % path)
            ours = paragraphs(run([args.pfsconv, "--to", "text", "--no-headers", path]).stdout.decode("utf-8"))
            if office != ours:
                for n, (a, b) in enumerate(zip(office, ours)):
                    if a != b:
                        failures.append("%s: paragraph %d differs:\n  LibreOffice: %s\n  pfsconv:     %s"
                                        % (path, n + 1, " ".join(a), " ".join(b)))
                        break
                else:
                    failures.append("%s: LibreOffice has %d paragraphs, pfsconv %d"
                                    % (path, len(office), len(ours)))
            else:
                print("ok %s: %d paragraphs, %d words" % (os.path.basename(path), len(ours), sum(map(len, ours))))

        # Printed by LibreOffice: the document with known words, whose page
        # break gives two pages with the page style's header and footer on
        # both, and one whose body fills its first page; on each the header
        # and footer stand apart from the body.
        printed = {os.path.basename(path): (path, odt) for path, _, odt in cases
                   if os.path.basename(path) in ("styled.doc", "write-a.doc")}
        styled = [printed["styled.doc"][1]] if "styled.doc" in printed else []
        if printed and shutil.which("pdfinfo") and shutil.which("pdftotext"):
            pdf_dir = os.path.join(work, "pdf")
            run([soffice, "--headless", "--norestore", "-env:UserInstallation=file://" + profile,
                 "--convert-to", "pdf", "--outdir", pdf_dir] + [odt for _, odt in printed.values()], timeout=300)
            for name, (path, odt) in sorted(printed.items()):
                pdf_here = os.path.join(pdf_dir, os.path.splitext(os.path.basename(odt))[0] + ".pdf")
                info_here = json.loads(run([args.pfsconv, "--info", path]).stdout)
                for problem in block_spacing_problems(pdf_here, info_here, name == "write-a.doc"):
                    failures.append("%s printed by LibreOffice: %s" % (name, problem))
        if styled and shutil.which("pdfinfo") and shutil.which("pdftotext"):
            pdf = os.path.join(pdf_dir, os.path.splitext(os.path.basename(styled[0]))[0] + ".pdf")
            info = run(["pdfinfo", pdf]).stdout.decode(errors="replace")
            pages = [line.split()[-1] for line in info.splitlines() if line.startswith("Pages:")]
            if pages != ["2"]:
                failures.append("styled.doc: LibreOffice printed %s pages, not 2" % (pages or "no"))
            for page, words in ((1, ["CENTRED HEADER", "end of page one", "RIGHT FOOTER"]),
                                (2, ["CENTRED HEADER", "Second page text", "RIGHT FOOTER"])):
                text = run(["pdftotext", "-f", str(page), "-l", str(page), pdf, "-"]).stdout.decode(errors="replace")
                for w in words:
                    if w not in text:
                        failures.append("styled.doc: page %d printed by LibreOffice lacks %r" % (page, w))
            print("ok styled.doc printed by LibreOffice: %s pages with header and footer" % (pages or "?"))

    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
