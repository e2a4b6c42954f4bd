#!/usr/bin/env python3
"""pfsconv loads only the libraries its conversion uses: text, Markdown,
HTML and the JSON trace start and end without libxml2, minizip, the ICU,
liblzma and zlib that libxml2 brings, and without OpenSSL's libcrypto;
text and Markdown, which take no digest, without Nettle too.  ODT, FODT
and EPUB load their writers' libraries when they write, and the formats
that record the input's digest Nettle.  No format loads libpfshost.so,
which is linked into pfsconv.  The
dynamic linker itself says which files it opened (LD_DEBUG=files).

  check_loaded_libraries.py PFSCONV DOCUMENT
"""
import os
import re
import subprocess
import sys
import tempfile

LINKED_IN = "libpfshost.so"
WRITERS = (LINKED_IN, "libxml2.so", "libminizip.so", "libicuuc.so", "liblzma.so", "libz.so", "libcrypto.so",
           # the disk image and archive walker's, which no conversion of a file uses
           "libtsk.so", "libarchive.so", "libewf.so", "libvmdk.so", "libvhdi.so")
DIGEST = "libnettle.so"
NEEDED = {"html": (DIGEST,), "odt": ("libxml2.so", "libminizip.so", DIGEST), "fodt": ("libxml2.so", DIGEST),
          "epub": ("libxml2.so", "libminizip.so", DIGEST)}


def loaded(pfsconv, document, fmt, folder):
    env = dict(os.environ, LD_DEBUG="files")
    out = os.path.join(folder, "out." + fmt)
    run = subprocess.run([pfsconv, "-q", "-t", fmt, document, "-o", out], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
    if run.returncode != 0:
        raise AssertionError(f"pfsconv -t {fmt} failed ({run.returncode}): {run.stderr[-2000:]}")
    return {os.path.basename(m) for m in re.findall(r"file=(\S+)\s+\[\d+\];\s+(?:needed|dynamically)", run.stderr)}


def main():
    pfsconv, document = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for fmt in ("text", "markdown", "html", "json"):
            files = loaded(pfsconv, document, fmt, folder)
            if not files:
                failures.append(f"-t {fmt}: the dynamic linker named no file it opened (LD_DEBUG=files)")
            extra = sorted(f for f in files if f.startswith(WRITERS + ((DIGEST,) if fmt in ("text", "markdown") else ())))
            if extra:
                failures.append(f"-t {fmt} loaded {', '.join(extra)}, which it never uses"
                                + (" (the host library is linked into pfsconv)" if any(
                                    f.startswith(LINKED_IN) for f in extra) else ""))
        for fmt, needed in NEEDED.items():
            files = loaded(pfsconv, document, fmt, folder)
            missing = [n for n in needed if not any(f.startswith(n) for f in files)]
            if missing:
                failures.append(f"-t {fmt} wrote its output without loading {', '.join(missing)}: "
                                f"the check no longer sees what the linker opens")
    for f in failures:
        print(f)
    print(f"{0 if failures else 1} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
