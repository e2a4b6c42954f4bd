#!/usr/bin/env python3
"""Checks that the front ends reach the host library through its installed
headers only: no file below cli/, web/, python/ or libreoffice/ includes a
header of the layers inside (host/...); they include "pfshost/..." (and the
module's "pfsfilter/pfsfilter.h").

usage: check_includes.py <source folder>
"""
import os
import re
import sys

FRONT_ENDS = ["cli", "web", "python", "libreoffice"]
# An #include of a path that reaches host/, from the top of the tree or
# relatively ("../host/...").
INTERNAL = re.compile(r'^\s*#\s*include\s*[<"]((?:\.\./)*(?:\./)?host/[^>"]*)[>"]')


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    top = sys.argv[1]
    found, files = [], 0
    for front_end in FRONT_ENDS:
        for folder, _, names in os.walk(os.path.join(top, front_end)):
            for name in sorted(names):
                path = os.path.join(folder, name)
                try:
                    with open(path, encoding="utf-8", errors="replace") as f:
                        lines = f.read().splitlines()
                except OSError as e:
                    sys.exit(f"check_includes: cannot read {path}: {e}")
                files += 1
                for number, line in enumerate(lines, 1):
                    m = INTERNAL.match(line)
                    if m:
                        found.append(f"{os.path.relpath(path, top)}:{number}: includes {m.group(1)}")
    for line in found:
        print(line)
    if found:
        print("the front ends include only the installed headers, \"pfshost/...\"; declare what they need "
              "in an installed header (a pfshost/ folder of host/) (see docs/development.md, The export boundary)")
        return 1
    print(f"{files} files of {', '.join(FRONT_ENDS)}: none includes a header of host/")
    return 0


if __name__ == "__main__":
    sys.exit(main())
