#!/usr/bin/env python3
"""The loop a Python user would write instead of a batch: pfsfilter.convert
on each file of a folder, its output written beside the others in the
output folder (tools/bench.sh measures the batch against it).

  python_loop.py INPUT_DIR OUTPUT_DIR [FORMAT]
"""
import os
import sys

import pfsfilter


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: python_loop.py INPUT_DIR OUTPUT_DIR [FORMAT]")
    src, dst = sys.argv[1], sys.argv[2]
    fmt = sys.argv[3] if len(sys.argv) == 4 else "text"
    os.makedirs(dst, exist_ok=True)
    for name in sorted(os.listdir(src)):
        out = pfsfilter.convert(os.path.join(src, name), fmt)
        data = out.encode("utf-8") if isinstance(out, str) else out
        with open(os.path.join(dst, name + "." + fmt), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
