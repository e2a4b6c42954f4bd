#!/usr/bin/env python3
"""tools/convert_samples.sh (what tools/run.sh converts the samples with)
writes every format pfsconv writes.  Without LibreOffice (no soffice on a
PATH that holds only what the script needs) it writes the seven pfsconv
writes alone, skips PDF and DOCX and says so with the package to install;
with the system's LibreOffice it writes all nine.  Each file is what
file(1) says such a file is.  The LibreOffice half is skipped (77) when
soffice is missing, unless PFS_REQUIRE_LIBREOFFICE=1."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import office_tools  # noqa: E402
from testscript import parser  # noqa: E402

SAMPLE = "letter-write-a"
# extension: words of what file(1) says of it
OWN_FORMATS = {
    "txt": "text", "md": "text", "html": "HTML document", "jsonl": "JSON",
    "odt": "OpenDocument Text", "fodt": "XML", "epub": "EPUB document",
}
OFFICE_FORMATS = {"pdf": "PDF document", "docx": "Microsoft Word 2007+"}


def convert(tools, pfsconv, samples, out, path):
    env = dict(os.environ, PATH=path)
    return subprocess.run(["/bin/bash", os.path.join(tools, "convert_samples.sh"), pfsconv, samples, out],
                          env=env, capture_output=True, text=True)


def check_files(out, formats, absent, what):
    failures = []
    for ext, kind in formats.items():
        path = os.path.join(out, f"{SAMPLE}.{ext}")
        if not os.path.exists(path):
            failures.append(f"{what}: no {path}")
            continue
        said = subprocess.run(["file", "-b", path], capture_output=True, text=True).stdout
        if kind not in said:
            failures.append(f"{what}: file(1) says {path} is {said.strip()!r}, not {kind}")
    for ext in absent:
        if os.path.exists(os.path.join(out, f"{SAMPLE}.{ext}")):
            failures.append(f"{what}: {SAMPLE}.{ext} was written")
    return failures


def without_office(args, work):
    """PATH with bash and mkdir only: no LibreOffice."""
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    for tool in ("bash", "mkdir"):
        os.symlink(shutil.which(tool), os.path.join(bin_dir, tool))
    out = os.path.join(work, "without")
    r = convert(args.tools, args.pfsconv, args.samples, out, bin_dir)
    what = "without LibreOffice"
    failures = [] if r.returncode == 0 else [f"{what}: exit {r.returncode}: {r.stderr}"]
    failures += check_files(out, OWN_FORMATS, OFFICE_FORMATS, what)
    if not all(w in r.stderr for w in ("skipped pdf docx", "LibreOffice", "apt-get install libreoffice-writer")):
        failures.append(f"{what}: the end does not say that PDF and DOCX were skipped and how to get them: "
                        f"{r.stderr!r}")
    return failures


def with_office(args, work):
    out = os.path.join(work, "with")
    r = convert(args.tools, args.pfsconv, args.samples, out, os.environ["PATH"])
    what = "with LibreOffice"
    failures = [] if r.returncode == 0 else [f"{what}: exit {r.returncode}: {r.stderr}"]
    failures += check_files(out, {**OWN_FORMATS, **OFFICE_FORMATS}, (), what)
    if "skipped" in r.stderr:
        failures.append(f"{what}: something was skipped: {r.stderr!r}")
    return failures


def main():
    args = parser("--tools", "--pfsconv", "--samples").parse_args()
    args.pfsconv = os.path.abspath(args.pfsconv)
    with tempfile.TemporaryDirectory(prefix="pfs-convert-samples-") as work:
        samples = os.path.join(work, "samples")
        os.makedirs(samples)
        shutil.copy(os.path.join(args.samples, SAMPLE + ".pfs"), samples)
        args.samples = samples
        failures = without_office(args, work)
        status = office_tools.missing_tools_status(("soffice",))
        if status is None:
            failures += with_office(args, work)
    for f in failures:
        print("FAIL", f)
    if failures:
        return 1
    print("every format written, PDF and DOCX only with LibreOffice")
    return status if status is not None else 0


if __name__ == "__main__":
    sys.exit(main())
