#!/usr/bin/env python3
"""Reads the directories of a FAT12/16 volume in an image file, deleted
entries too, which mtools does not show: what the fixture script checks its
deleted documents against (that a long name survives in the deleted
entries, which cluster a deleted file starts at) and where the loop patch
finds the entries it changes.

    fat_dir.py deleted IMAGE OFFSET DIR   one line per deleted entry of DIR
        (OFFSET: the volume's first byte in IMAGE): the short name (its lost
        first letter shown as '_'), the first cluster, the size, whether
        that cluster is "free" or "used" again, and the long name that
        survives (or nothing), tab-separated
"""
import struct
import sys

DELETED = 0xE5
LFN_ATTR = 0x0F
DIR_ATTR = 0x10


class Volume:
    """The boot sector's geometry of the FAT volume at offset in data."""

    def __init__(self, data, offset):
        self.data, self.offset = data, offset
        (self.sector, self.spc, reserved, fats, root_entries, small,
         _media, fat_sectors) = struct.unpack_from("<HBHBHHBH", data, offset + 11)
        large = struct.unpack_from("<I", data, offset + 32)[0]
        self.fat_start = offset + reserved * self.sector
        self.fat_bytes = fat_sectors * self.sector
        self.fats = fats
        self.root_start = self.fat_start + fats * self.fat_bytes
        self.root_bytes = root_entries * 32
        self.data_start = self.root_start + self.root_bytes
        sectors = small or large
        clusters = (sectors * self.sector - (self.data_start - offset)) // (self.spc * self.sector)
        self.fat12 = clusters < 4085

    def cluster_offset(self, cluster):
        return self.data_start + (cluster - 2) * self.spc * self.sector

    def fat_entry(self, cluster):
        if self.fat12:
            pair = struct.unpack_from("<H", self.data, self.fat_start + cluster * 3 // 2)[0]
            return pair >> 4 if cluster & 1 else pair & 0xFFF
        return struct.unpack_from("<H", self.data, self.fat_start + cluster * 2)[0]

    def chain(self, cluster):
        """The clusters of a chain, stopping at its end or at a cluster seen before."""
        seen = []
        while 2 <= cluster < (0xFF8 if self.fat12 else 0xFFF8) and cluster not in seen:
            seen.append(cluster)
            cluster = self.fat_entry(cluster)
        return seen

    def dir_slots(self, cluster):
        """The byte offsets of a directory's 32-byte entries (cluster 0: the root)."""
        if cluster == 0:
            return list(range(self.root_start, self.data_start, 32))
        size = self.spc * self.sector
        return [self.cluster_offset(c) + i for c in self.chain(cluster) for i in range(0, size, 32)]


class Entry:
    def __init__(self, volume, slot, long_name):
        raw = volume.data[slot:slot + 32]
        self.slot = slot
        self.deleted = raw[0] == DELETED
        base, ext = raw[0:8], raw[8:11]
        if self.deleted:
            base = b"_" + base[1:]
        self.short = base.decode("cp437").rstrip() + ("." + ext.decode("cp437").rstrip() if ext.strip() else "")
        self.long = long_name
        self.attr = raw[11]
        self.cluster = struct.unpack_from("<H", raw, 26)[0]
        self.size = struct.unpack_from("<I", raw, 28)[0]

    @property
    def name(self):
        return self.long or self.short


def lfn_part(raw):
    chars = raw[1:11] + raw[14:26] + raw[28:32]
    text = chars.decode("utf-16-le", "replace")
    return text.split("\0")[0]


def entries(volume, cluster):
    """Every entry of a directory, live and deleted, each with the long name
    that its preceding long-name entries spell (deleted ones too)."""
    found, parts = [], []
    for slot in volume.dir_slots(cluster):
        raw = volume.data[slot:slot + 32]
        if raw[0] == 0:
            break
        if raw[11] == LFN_ATTR:
            parts.insert(0, lfn_part(raw))
            continue
        found.append(Entry(volume, slot, "".join(parts) or None))
        parts = []
    return found


def find(volume, path):
    """The live entry at path ("/DOCS/OLD"), or None."""
    cluster, entry = 0, None
    for part in [p for p in path.split("/") if p]:
        match = [e for e in entries(volume, cluster)
                 if not e.deleted and part.upper() in (e.short.upper(), (e.long or "").upper())]
        if not match:
            return None
        entry = match[0]
        cluster = entry.cluster
    return entry


def main(argv):
    if len(argv) != 5 or argv[1] != "deleted":
        sys.exit(__doc__)
    with open(argv[2], "rb") as f:
        volume = Volume(f.read(), int(argv[3]))
    folder = find(volume, argv[4]) if argv[4].strip("/") else None
    if argv[4].strip("/") and folder is None:
        sys.exit(f"fat_dir.py: no folder {argv[4]} in {argv[2]}")
    for e in entries(volume, folder.cluster if folder else 0):
        if e.deleted:
            state = "free" if volume.fat_entry(e.cluster) == 0 else "used"
            print(f"{e.short}\t{e.cluster}\t{e.size}\t{state}\t{e.long or ''}")


if __name__ == "__main__":
    main(sys.argv)
