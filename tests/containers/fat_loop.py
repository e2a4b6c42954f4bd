#!/usr/bin/env python3
"""Makes loops in the directories of a FAT12/16 image, in place, for the
test of a walker that must not follow them for ever:

  - the entry of CHILD in its parent is given the parent's own first
    cluster, so that CHILD is its parent again (PARENT/CHILD/CHILD/...);
  - the last cluster of SELF's chain is made to point to SELF's first, so
    that reading SELF's entries never reaches the chain's end.

Both FATs are patched alike.

    fat_loop.py IMAGE CHILD SELF      e.g. loop.img /LETTERS/OLD /WORK
"""
import struct
import sys

import fat_dir


def set_fat_entry(volume, data, cluster, value):
    for copy in range(volume.fats):
        base = volume.fat_start + copy * volume.fat_bytes
        if volume.fat12:
            at = base + cluster * 3 // 2
            pair = struct.unpack_from("<H", data, at)[0]
            pair = (pair & 0x000F) | (value << 4) if cluster & 1 else (pair & 0xF000) | value
            struct.pack_into("<H", data, at, pair)
        else:
            struct.pack_into("<H", data, base + cluster * 2, value)


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    image, child_path, self_path = argv[1:]
    with open(image, "rb") as f:
        data = bytearray(f.read())
    volume = fat_dir.Volume(data, 0)
    parent_path = child_path.rsplit("/", 1)[0]
    child, parent, self_dir = (fat_dir.find(volume, p) for p in (child_path, parent_path, self_path))
    if not (child and parent and self_dir):
        sys.exit(f"fat_loop.py: {image} has no {child_path}, {parent_path} or {self_path}")
    struct.pack_into("<H", data, child.slot + 26, parent.cluster)
    chain = volume.chain(self_dir.cluster)
    set_fat_entry(volume, data, chain[-1], self_dir.cluster)
    with open(image, "wb") as f:
        f.write(data)
    print(f"{child_path}: first cluster {child.cluster} -> {parent.cluster} ({parent_path}'s); "
          f"{self_path}: cluster {chain[-1]} -> {self_dir.cluster}")


if __name__ == "__main__":
    main(sys.argv)
