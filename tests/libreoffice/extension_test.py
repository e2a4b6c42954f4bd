#!/usr/bin/env python3
"""The extension in the real LibreOffice, as a user adds it.

unopkg adds build/libreoffice/pfsfilter.oxt to a fresh private user
profile, and unopkg list describes it (what it opens, in Writer); then, for every sample under each name form (LETTER.DOC,
letter.doc, report.pfs, REPORT.PFS, NOTES, notes), `soffice --headless
--convert-to` writes txt, pdf and docx:
  - the text's words are those of `pfsconv --to text --no-headers`
    (LibreOffice's text export leaves out headers and footers);
  - the PDF has the pages, and the lines as laid out, of pfsconv's own ODT
    printed by LibreOffice;
  - the DOCX, converted to text again, has the same words.
A Word file and a text file that LibreOffice itself wrote still open with
LibreOffice's own filters.  Documents cut at many lengths are converted in
one run that must end within a time limit without a crash; each cut that
pfsconv converts opens with pfsconv's words.
Files go to soffice a whole folder at a time, to keep the starts few.

unopkg refuses to run as root: as root, LibreOffice runs as the unprivileged
user nobody (uid 65534) in a folder of its own.
Exit status 77 (skipped) when soffice, unopkg or poppler-utils are missing,
unless PFS_REQUIRE_LIBREOFFICE=1 makes that a failure."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import office_tools  # noqa: E402
from testscript import parser, run, sample_names  # noqa: E402

NOBODY = 65534
TIME_LIMIT = 300   # seconds for one soffice run
NAME_FORMS = {     # folder: the name a sample gets in it, from its stem
    "upper-doc": lambda s: s.upper() + ".DOC",
    "lower-doc": lambda s: s + ".doc",
    "lower-pfs": lambda s: s + ".pfs",
    "upper-pfs": lambda s: s.upper() + ".PFS",
    "upper-none": lambda s: s.upper(),
    "lower-none": lambda s: s,
}
FORMATS = (("txt", "txt:Text"), ("pdf", "pdf"), ("docx", "docx:MS Word 2007 XML"))


def words(text):
    return text.replace("\ufeff", "").split()


class Office:
    """soffice and unopkg on one private profile, as nobody when we are root."""

    def __init__(self, work):
        self.work = work
        self.profile = "file://" + os.path.join(work, "profile")
        self.as_root = os.geteuid() == 0
        self.env = dict(os.environ, HOME=os.path.join(work, "home"))
        os.makedirs(self.env["HOME"], exist_ok=True)

    def hand_over(self):
        """Gives the folder to the user LibreOffice runs as."""
        if not self.as_root:
            return
        for folder, dirs, files in os.walk(self.work):
            for n in [folder] + [os.path.join(folder, x) for x in dirs + files]:
                os.chown(n, NOBODY, NOBODY)

    def run(self, argv):
        self.hand_over()
        kw = dict(user=NOBODY, group=NOBODY, extra_groups=[]) if self.as_root else {}
        return subprocess.run(argv, env=self.env, cwd=self.work, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=TIME_LIMIT, **kw)

    def add_extension(self, oxt):
        return self.run(["unopkg", "add", "-env:UserInstallation=" + self.profile, oxt])

    def list_extensions(self):
        return self.run(["unopkg", "list", "-env:UserInstallation=" + self.profile])

    def convert(self, convert_to, outdir, files):
        os.makedirs(outdir, exist_ok=True)
        return self.run(["soffice", "--headless", "--norestore", "--nologo", "--nolockcheck",
                         "-env:UserInstallation=" + self.profile, "--convert-to", convert_to,
                         "--outdir", outdir] + sorted(files))


def crashed(result):
    out = result.stdout.decode(errors="replace")
    return result.returncode < 0 or "Fatal exception" in out or "Unspecified Application Error" in out


def main():
    args = parser("--oxt", "--pfsconv", "--samples").parse_args()
    status = office_tools.missing_tools_status(("soffice", "unopkg", "pdfinfo", "pdftotext"))
    if status is not None:
        return status

    def pfsconv(*argv):
        return run([args.pfsconv] + list(argv))

    def pdf_facts(path):
        """The pages and the printed lines as laid out (indents, alignment and
        tab stops show in where the words stand)."""
        info = subprocess.run(["pdfinfo", path], stdout=subprocess.PIPE).stdout.decode(errors="replace")
        pages = re.search(r"Pages:\s+(\d+)", info)
        text = subprocess.run(["pdftotext", "-layout", path, "-"], stdout=subprocess.PIPE).stdout
        lines = [line.rstrip() for line in text.decode(errors="replace").splitlines()]
        return (int(pages.group(1)) if pages else None), lines

    def text_of(path):
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8", errors="replace") as f:
            return words(f.read())

    failures = []
    samples = sample_names(args.samples)
    stems = [os.path.splitext(n)[0] for n in samples]
    with tempfile.TemporaryDirectory(prefix="pfs-oxt-") as work:
        office = Office(work)
        oxt = os.path.join(work, "pfsfilter.oxt")
        shutil.copy(args.oxt, oxt)
        r = office.add_extension(oxt)
        if r.returncode != 0:
            print("FAIL unopkg add: " + r.stdout.decode(errors="replace"))
            return 1
        listed = office.list_extensions().stdout.decode(errors="replace")
        description = re.search(r"Identifier: org\.pfsfilter\.libreoffice\n(?:  .*\n)*?  Description: (.*)", listed)
        if not description or not all(w in description.group(1) for w in ("PFS:Write", "First Choice", "Writer")):
            failures.append("unopkg list does not describe the extension: " + listed[:1000])
        print("unopkg list: " + (description.group(1)[:60] + "..." if description else "no description"))

        # What pfsconv says: its text, and its ODT printed by LibreOffice.
        expected = {}
        odt_dir = os.path.join(work, "odt")
        os.makedirs(odt_dir)
        for sample, stem in zip(samples, stems):
            expected[stem] = words(pfsconv("--to", "text", "--no-headers", os.path.join(args.samples, sample))
                                   .stdout.decode())
            pfsconv("-t", "odt", os.path.join(args.samples, sample), "-o", os.path.join(odt_dir, stem + ".odt"))
        office.convert("pdf", os.path.join(work, "odt-pdf"), [os.path.join(odt_dir, s + ".odt") for s in stems])
        reference = {s: pdf_facts(os.path.join(work, "odt-pdf", s + ".pdf")) for s in stems}

        # Every sample under every name form, in every format.
        docx_back = os.path.join(work, "docx-back")
        os.makedirs(docx_back)
        for form, name_of in NAME_FORMS.items():
            folder = os.path.join(work, "in", form)
            os.makedirs(folder)
            for sample, stem in zip(samples, stems):
                shutil.copy(os.path.join(args.samples, sample), os.path.join(folder, name_of(stem)))
            inputs = [os.path.join(folder, name_of(s)) for s in stems]
            for ext, convert_to in FORMATS:
                out = os.path.join(work, "out", form, ext)
                r = office.convert(convert_to, out, inputs)
                if crashed(r):
                    failures.append("%s to %s: soffice crashed: %s" % (form, ext, r.stdout.decode(errors="replace")))
            for stem in stems:
                base = os.path.splitext(name_of(stem))[0] if "." in name_of(stem) else name_of(stem)
                what = "%s named %s" % (stem, name_of(stem))
                got = text_of(os.path.join(work, "out", form, "txt", base + ".txt"))
                if got != expected[stem]:
                    failures.append("%s: LibreOffice's text is %s" % (
                        what, "missing (the file was not opened)" if got is None else "other words than pfsconv's"))
                pdf = os.path.join(work, "out", form, "pdf", base + ".pdf")
                if not os.path.exists(pdf):
                    failures.append("%s: no PDF" % what)
                elif pdf_facts(pdf) != reference[stem]:
                    failures.append("%s: the PDF has %s pages, pfsconv's ODT %s (or other lines)" % (
                        what, pdf_facts(pdf)[0], reference[stem][0]))
                docx = os.path.join(work, "out", form, "docx", base + ".docx")
                if os.path.exists(docx):
                    shutil.copy(docx, os.path.join(docx_back, "%s-%s.docx" % (form, stem)))
                else:
                    failures.append("%s: no DOCX" % what)
        office.convert("txt:Text", os.path.join(work, "docx-txt"),
                       [os.path.join(docx_back, n) for n in os.listdir(docx_back)])
        for form in NAME_FORMS:
            for stem in stems:
                got = text_of(os.path.join(work, "docx-txt", "%s-%s.txt" % (form, stem)))
                if os.path.exists(os.path.join(docx_back, "%s-%s.docx" % (form, stem))) and got != expected[stem]:
                    failures.append("%s in %s: the DOCX converted back has other words" % (stem, form))
        print("%d samples under %d name forms converted to txt, pdf and docx" % (len(stems), len(NAME_FORMS)))

        # Files LibreOffice writes itself open with its own filters.
        own = os.path.join(work, "own")
        office.convert("doc:MS Word 97", own, [os.path.join(odt_dir, stems[0] + ".odt")])
        office.convert("txt:Text", own, [os.path.join(odt_dir, stems[1] + ".odt")])
        own_in = os.path.join(work, "own-in")
        os.makedirs(own_in)
        own_cases = [(os.path.join(own, stems[0] + ".doc"), "LETTER.DOC", stems[0]),
                     (os.path.join(own, stems[0] + ".doc"), "memo.doc", stems[0]),
                     (os.path.join(own, stems[1] + ".txt"), "NOTES.TXT", stems[1])]
        for source, name, _ in own_cases:
            if os.path.exists(source):
                shutil.copy(source, os.path.join(own_in, name))
        office.convert("txt:Text", os.path.join(work, "own-out"), [os.path.join(own_in, n) for n in os.listdir(own_in)])
        for source, name, stem in own_cases:
            got = text_of(os.path.join(work, "own-out", os.path.splitext(name)[0] + ".txt"))
            if got != expected[stem]:
                failures.append("%s written by LibreOffice does not open with its own filter (%s)" % (
                    name, "not opened" if got is None else "other words"))
        print("a Word file and a text file written by LibreOffice opened with its own filters")

        # Cut documents: one run, ending in time, without a crash.
        cut_dir = os.path.join(work, "cut")
        os.makedirs(cut_dir)
        cuts = []
        for sample, stem in zip(samples, stems):
            with open(os.path.join(args.samples, sample), "rb") as f:
                data = f.read()
            lengths = sorted(set(list(range(1, len(data), 97)) + list(range(640, 656)) + [len(data) - 1]))
            for n in lengths:
                path = os.path.join(cut_dir, "%s-%05d.doc" % (stem, n))
                with open(path, "wb") as f:
                    f.write(data[:n])
                cuts.append(path)
        try:
            r = office.convert("txt:Text", os.path.join(work, "cut-out"), cuts)
            if crashed(r) or r.returncode != 0:
                failures.append("the cut documents made soffice fail (status %d): %s" % (
                    r.returncode, r.stdout.decode(errors="replace")[-2000:]))
        except subprocess.TimeoutExpired:
            failures.append("the cut documents did not finish within %d s" % TIME_LIMIT)
        opened = 0
        for path in cuts:
            ours = pfsconv("--to", "text", "--no-headers", path)
            if ours.returncode != 0:
                continue
            got = text_of(os.path.join(work, "cut-out", os.path.splitext(os.path.basename(path))[0] + ".txt"))
            if got != words(ours.stdout.decode()):
                failures.append("%s: cut there, LibreOffice %s" % (
                    os.path.basename(path), "did not open it" if got is None else "shows other words than pfsconv"))
            opened += 1
        print("%d cut documents converted in one run, %d of them opened as far as they go" % (len(cuts), opened))

    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
