#!/usr/bin/env python3
"""The flat ODT of every sample against its checked-in golden copy
(tests/golden/fodt/<sample>.fodt, reviewed by eye in LibreOffice once).
Run with --update to rewrite the copies after a change you have reviewed."""
import difflib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from testscript import parser, run, sample_names  # noqa: E402


def main():
    ap = parser("--pfsconv", "--samples", "--golden")
    ap.add_argument("--update", action="store_true")
    args = ap.parse_args()

    samples = sample_names(args.samples)
    if not samples:
        print("no samples in " + args.samples)
        return 1
    failures = 0
    for name in samples:
        r = run([args.pfsconv, "--to", "fodt", os.path.join(args.samples, name)])
        if r.returncode != 0:
            print("FAIL %s: pfsconv failed: %s" % (name, r.stderr.decode(errors="replace")))
            failures += 1
            continue
        golden = os.path.join(args.golden, os.path.splitext(name)[0] + ".fodt")
        if args.update:
            with open(golden, "wb") as f:
                f.write(r.stdout)
            print("wrote " + golden)
            continue
        if not os.path.exists(golden):
            print("FAIL %s: no golden copy %s; run with --update after reviewing the output" % (name, golden))
            failures += 1
            continue
        with open(golden, "rb") as f:
            want = f.read()
        if want != r.stdout:
            failures += 1
            # One element a line, so that the difference reads.
            a = want.decode(errors="replace").replace("><", ">\n<").splitlines()
            b = r.stdout.decode(errors="replace").replace("><", ">\n<").splitlines()
            diff = list(difflib.unified_diff(a, b, "golden", "now", lineterm="", n=2))
            print("FAIL %s differs from %s:\n%s" % (name, golden, "\n".join(diff[:60])))
        else:
            print("ok " + name)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
