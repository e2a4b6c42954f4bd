#!/usr/bin/env python3
"""data/pfsfilter-mime.xml as a desktop reads it: update-mime-database
builds a private database from it, and GLib's gio (what file managers and
xdg-open ask) names every sample's MIME type under each name form
(LETTER.DOC, report.pfs, NOTES without an extension), from the content; a
text file keeps its type whatever it is called.
Exit status 77 (skipped) when update-mime-database or gio is missing."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
# The MIME type of each sample, by its kind.
EXPECTED = {
    "letter-write-a.pfs": "application/x-pfs-write-a",
    "memo-write-b.pfs": "application/x-pfs-write-b",
    "report-professional-write-1.pfs": "application/x-professional-write-1",
    "minutes-professional-write-2.pfs": "application/x-professional-write-2",
    "log-ibm-writing-assistant.pfs": "application/x-ibm-writing-assistant",
    "notice-first-choice-2.pfs": "application/x-first-choice-2",
    "newsletter-first-choice-3.pfs": "application/x-first-choice-3",
}
NAME_FORMS = ("LETTER.DOC", "letter.doc", "report.pfs", "REPORT.PFS", "NOTES", "notes")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--package", required=True, help="data/pfsfilter-mime.xml")
    ap.add_argument("--samples", required=True)
    args = ap.parse_args()
    for tool in ("update-mime-database", "gio"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed (shared-mime-info, libglib2.0-bin)" % tool)
            return SKIP

    failures = []
    with tempfile.TemporaryDirectory(prefix="pfs-mime-") as work:
        data = os.path.join(work, "share")
        os.makedirs(os.path.join(data, "mime", "packages"))
        shutil.copy(args.package, os.path.join(data, "mime", "packages", "pfsfilter.xml"))
        subprocess.run(["update-mime-database", os.path.join(data, "mime")], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, XDG_DATA_DIRS=data + ":/usr/share", XDG_DATA_HOME=os.path.join(work, "home"))

        def content_type(path):
            out = subprocess.run(["gio", "info", "-a", "standard::content-type", path], env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True).stdout.decode()
            for line in out.splitlines():
                if "standard::content-type:" in line:
                    return line.split(":", 3)[-1].strip()
            return None

        cases = [(os.path.join(args.samples, sample), mime) for sample, mime in sorted(EXPECTED.items())]
        text = os.path.join(work, "text.txt")
        with open(text, "w") as f:
            f.write("Dear Sir,\nthank you for your letter.\n")
        cases.append((text, "text/plain"))
        for n, (source, mime) in enumerate(cases):
            for form in NAME_FORMS:
                folder = os.path.join(work, "%d" % n)
                os.makedirs(folder, exist_ok=True)
                path = os.path.join(folder, form)
                shutil.copy(source, path)
                got = content_type(path)
                # Named .doc, a text file may be taken for Word, as without our types.
                allowed = {mime, "application/msword"} if mime == "text/plain" and form.lower().endswith(".doc") \
                    else {mime}
                if got not in allowed:
                    failures.append("%s named %s: gio says %s, not %s" % (os.path.basename(source), form, got, mime))
        print("%d files under %d names each" % (len(cases), len(NAME_FORMS)))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
