#!/usr/bin/env python3
"""pfsconv -t pdf and -t docx, written by the real LibreOffice from our ODT.

For every sample:
  - the PDF is PDF/A-2b (its XMP names part 2, conformance B), has at least
    a page per page break and one more, and holds the body's words in order;
    embedded commands are left out of it, but printed with --commands;
  - the DOCX, converted back to text by LibreOffice, has the words of
    `pfsconv --to text --no-headers --no-commands`.
And the output is delivered like every other format: an existing output is
replaced, no temporary file stays beside it; without LibreOffice (no
soffice on PATH) pfsconv fails with status 3, names the Debian package to
install and leaves no output behind and an existing one untouched.  A
batch worker starts LibreOffice once for all its documents (counted with
strace).
Exit status 77 (skipped) when soffice or poppler-utils are missing, unless
PFS_REQUIRE_LIBREOFFICE=1."""
import json
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import office_tools  # noqa: E402
import testscript  # noqa: E402


def run(cmd, **kw):
    return testscript.run(cmd, timeout=300, **kw)


def words(text):
    return text.lstrip("\ufeff").split()


def is_subsequence(small, big):
    it = iter(big)
    return all(any(w == b for b in it) for w in small)


def command_problems(pfsconv, sample, work, printed):
    """What is wrong with the embedded commands of sample's PDF (its words
    printed): left out by default, there with --commands, left out with
    --no-commands."""
    commands = [w for w in words(run([pfsconv, "--to", "text", sample]).stdout.decode())
                if w.startswith("*") or w.endswith("*")]
    if not commands:
        return []
    stem = os.path.splitext(os.path.basename(sample))[0]
    problems = []
    if set(commands) & set(printed):
        problems.append("%s: the PDF shows the embedded commands %r" % (stem, commands))
    for option, shown in (("--commands", True), ("--no-commands", False)):
        pdf = os.path.join(work, stem + option + ".pdf")
        r = run([pfsconv, "-t", "pdf", option, sample, "-o", pdf])
        got = words(run(["pdftotext", "-layout", pdf, "-"]).stdout.decode(errors="replace")) if r.returncode == 0 else []
        if r.returncode != 0 or is_subsequence(commands, got) != shown:
            problems.append("%s: with %s the PDF %s the embedded commands (status %d)"
                            % (stem, option, "lacks" if shown else "shows", r.returncode))
    return problems


def main():
    args = testscript.parser("--pfsconv", "--samples").parse_args()
    status = office_tools.missing_tools_status(("soffice", "pdfinfo", "pdftotext", "strace"))
    if status is not None:
        return status
    soffice = shutil.which("soffice")

    failures = []
    samples = [os.path.join(args.samples, n) for n in testscript.sample_names(args.samples)]
    with tempfile.TemporaryDirectory(prefix="pfs-office-") as work:
        docx_dir = os.path.join(work, "docx")
        os.makedirs(docx_dir)
        for sample in samples:
            stem = os.path.splitext(os.path.basename(sample))[0]
            # The printed formats leave embedded commands out unless asked.
            body = words(run([args.pfsconv, "--to", "text", "--no-headers", "--no-commands", sample]).stdout.decode())
            info = json.loads(run([args.pfsconv, "--info", sample]).stdout)
            pdf = os.path.join(work, stem + ".pdf")
            r = run([args.pfsconv, "-t", "pdf", sample, "-o", pdf])
            if r.returncode != 0:
                failures.append("%s: pfsconv -t pdf failed: %s" % (stem, r.stderr.decode(errors="replace")))
                continue
            with open(pdf, "rb") as f:
                data = f.read()
            if not data.startswith(b"%PDF-") or not re.search(rb"pdfaid:part>2<", data) \
                    or not re.search(rb"pdfaid:conformance>B<", data):
                failures.append("%s: the PDF is not PDF/A-2b" % stem)
            pages = int(re.search(r"Pages:\s+(\d+)", run(["pdfinfo", pdf]).stdout.decode()).group(1))
            breaks = info["pageBreaks"]
            if pages < breaks + 1:
                failures.append("%s: the PDF has %d pages for %d page breaks" % (stem, pages, breaks))
            printed = words(run(["pdftotext", "-layout", pdf, "-"]).stdout.decode(errors="replace"))
            if not is_subsequence(body, printed):
                failures.append("%s: the PDF does not hold the body's words in order" % stem)
            failures.extend(command_problems(args.pfsconv, sample, work, printed))
            docx = os.path.join(docx_dir, stem + ".docx")
            r = run([args.pfsconv, sample, "-o", docx])   # the format from the extension
            if r.returncode != 0 or not open(docx, "rb").read(2) == b"PK":
                failures.append("%s: pfsconv -o .docx failed: %s" % (stem, r.stderr.decode(errors="replace")))
            print("ok %s: PDF/A-2b, %d pages" % (stem, pages))

        # The DOCX files back to text, in one LibreOffice run.
        back = os.path.join(work, "back")
        run([soffice, "--headless", "--norestore", "-env:UserInstallation=file://" + os.path.join(work, "profile"),
             "--convert-to", "txt:Text", "--outdir", back] + sorted(
                 os.path.join(docx_dir, n) for n in os.listdir(docx_dir)))
        for sample in samples:
            stem = os.path.splitext(os.path.basename(sample))[0]
            body = words(run([args.pfsconv, "--to", "text", "--no-headers", "--no-commands", sample]).stdout.decode())
            txt = os.path.join(back, stem + ".txt")
            got = words(open(txt, encoding="utf-8", errors="replace").read()) if os.path.exists(txt) else None
            if got != body:
                failures.append("%s: the DOCX read back by LibreOffice has other words" % stem)

        # Delivery: an existing output replaced, nothing left beside it.
        out_dir = os.path.join(work, "deliver")
        os.makedirs(out_dir)
        target = os.path.join(out_dir, "letter.pdf")
        with open(target, "wb") as f:
            f.write(b"old")
        if run([args.pfsconv, "-t", "pdf", samples[0], "-o", target]).returncode != 0 \
                or open(target, "rb").read(5) != b"%PDF-" or os.listdir(out_dir) != ["letter.pdf"]:
            failures.append("an existing PDF output was not replaced cleanly: %s" % os.listdir(out_dir))

        # Without LibreOffice.
        env = dict(os.environ, PATH=os.path.join(work, "empty-path"))
        for fmt in ("pdf", "docx"):
            fresh = os.path.join(out_dir, "missing." + fmt)
            r = run([os.path.abspath(args.pfsconv), "-t", fmt, samples[0], "-o", fresh], env=env)
            err = r.stderr.decode(errors="replace")
            if r.returncode != 3 or "libreoffice-writer-nogui" not in err or os.path.basename(samples[0]) not in err:
                failures.append("-t %s without LibreOffice: status %d, %r" % (fmt, r.returncode, err))
            r = run([os.path.abspath(args.pfsconv), "-t", fmt, samples[0], "-o", target], env=env)
            if r.returncode != 3 or open(target, "rb").read(5) != b"%PDF-":
                failures.append("-t %s without LibreOffice touched the existing output" % fmt)
        if sorted(os.listdir(out_dir)) != ["letter.pdf"]:
            failures.append("without LibreOffice, files were left behind: %s" % os.listdir(out_dir))

        # A batch worker keeps one LibreOffice for all its documents: with one
        # worker, soffice.bin is started once (twice with a new profile, which
        # LibreOffice asks to be started again), not once per document.
        batch_out = os.path.join(work, "batch")
        trace = os.path.join(work, "execve.log")
        # (LeakSanitizer, in a sanitized build, cannot work under strace's ptrace.)
        traced = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        r = run(["strace", "-f", "-qq", "-e", "trace=execve", "-e", "signal=none", "-o", trace, args.pfsconv,
                 "-r", args.samples, "--output-dir", batch_out, "-t", "pdf", "-j", "1"], env=traced)
        made = sorted(n for n in os.listdir(batch_out)) if os.path.isdir(batch_out) else []
        if r.returncode != 0 or len(made) != len(samples):
            failures.append("the batch to PDF failed (status %d): %s" % (r.returncode, r.stderr.decode(errors="replace")))
        for n in made:
            with open(os.path.join(batch_out, n), "rb") as f:
                if not re.search(rb"pdfaid:part>2<", f.read()):
                    failures.append("batch output %s is not PDF/A-2b" % n)
        with open(trace, errors="replace") as f:
            starts = sum(1 for line in f if "soffice.bin" in line and "execve(" in line and "= 0" in line)
        if not 1 <= starts <= 2:
            failures.append("one batch worker started LibreOffice %d times for %d documents" % (starts, len(samples)))
        print("ok the batch worker started LibreOffice %d time(s) for %d documents" % (starts, len(samples)))

    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
