#!/usr/bin/env python3
"""Writes SIZE bytes of noise from SEED to standard output: SHA-256 over
the seed and a counter, so the same bytes on every machine and Python.

    noise.py SEED SIZE
"""
import hashlib
import sys


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    seed, size = argv[1].encode(), int(argv[2])
    out = bytearray()
    counter = 0
    while len(out) < size:
        out += hashlib.sha256(seed + counter.to_bytes(8, "little")).digest()
        counter += 1
    sys.stdout.buffer.write(bytes(out[:size]))


if __name__ == "__main__":
    main(sys.argv)
