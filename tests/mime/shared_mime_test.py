#!/usr/bin/env python3
"""data/pfsfilter-mime.xml as a desktop reads it: it declares the MIME type
of every kind of the host library's table of kinds (kinds.json) and no
other, each with the kind's name; update-mime-database builds a private
database from it, and GLib's gio (what file managers and xdg-open ask)
names every sample's MIME type, as pfsconv --identify answers it, under
each name form (LETTER.DOC, report.pfs, NOTES without an extension), from
the content; a text file keeps its type whatever it is called.
Exit status 77 (skipped) when update-mime-database or gio is missing."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from testscript import SKIP, parser, sample_names  # noqa: E402

MIME_NS = "{http://www.freedesktop.org/standards/shared-mime-info}"
NAME_FORMS = ("LETTER.DOC", "letter.doc", "report.pfs", "REPORT.PFS", "NOTES", "notes")


def main():
    # --package data/pfsfilter-mime.xml, --kinds the build's kinds.json
    args = parser("--package", "--samples", "--kinds", "--pfsconv").parse_args()
    failures = []

    with open(args.kinds, encoding="utf-8") as f:
        table = {k["mimeType"]: k["kind"] for k in json.load(f)}
    declared = {}
    for t in ET.parse(args.package).getroot().iter(MIME_NS + "mime-type"):
        declared[t.get("type")] = t.findtext(MIME_NS + "comment")
    if set(declared) != set(table):
        failures.append("%s declares %s; the host library's kinds are %s"
                        % (args.package, ", ".join(sorted(declared)), ", ".join(sorted(table))))
    for mime, kind in sorted(table.items()):
        if mime in declared and declared[mime] != kind + " document":
            failures.append("%s calls %s %r, not %r" % (args.package, mime, declared[mime], kind + " document"))

    # The MIME type of each sample, as the host library identifies it.
    expected = {}
    for sample in sample_names(args.samples):
        out = subprocess.run([args.pfsconv, "--identify", "--json", os.path.join(args.samples, sample)],
                             stdout=subprocess.PIPE, check=True).stdout
        expected[sample] = json.loads(out)["mimeType"]
    if set(expected.values()) != set(table):
        failures.append("the samples are of the kinds %s, not of every kind %s"
                        % (", ".join(sorted(set(expected.values()))), ", ".join(sorted(table))))

    missing = [tool for tool in ("update-mime-database", "gio") if shutil.which(tool) is None]
    if missing and not failures:
        print("skipped: %s is not installed (shared-mime-info, libglib2.0-bin)" % " and ".join(missing))
        return SKIP
    if missing:
        return report(failures)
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

        cases = [(os.path.join(args.samples, sample), mime) for sample, mime in sorted(expected.items())]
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
    return report(failures)


def report(failures):
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
