#!/usr/bin/env bash
# Writes the container walker's seed corpus (fuzz/corpus/container/): tiny
# images and archives, good and bad, each a few KB, made by the tools users
# make them with (mtools, sfdisk, bsdtar, jlha, 7zz).  Run from anywhere:
#   bash fuzz/make_container_seeds.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/fuzz/corpus/container
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
doc=$root/samples/notice-first-choice-2.pfs
cd "$work"
mkdir -p "$out"

# A 16 KB FAT12 file system: a folder, a file, a deleted file with a long name.
floppy() {
  mformat -C -T 32 -h 1 -s 32 -i "$1" ::
  mmd -i "$1" ::DOCS
  mcopy -i "$1" "$doc" ::DOCS/N.PFS
  mcopy -i "$1" "$doc" "::Gone Long Name.pfs"
  mdel -i "$1" "::Gone Long Name.pfs"
}
floppy fat12.img
cp fat12.img "$out/fat12-live-and-deleted.img"
head -c 6144 fat12.img > "$out/fat12-cut-short.img"
# The boot sector's parameters zeroed.
cp fat12.img bpb.img
dd if=/dev/zero of=bpb.img bs=1 seek=11 count=25 conv=notrunc status=none
cp bpb.img "$out/fat12-boot-sector-zeroed.img"
# DOCS/SUB's first cluster made DOCS's: a folder that holds itself.
cp fat12.img loop.img
mmd -i loop.img ::DOCS/SUB
python3 - loop.img <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
def entry(name):
    for at in range(512, len(data) - 32, 32):
        if data[at:at + 11] == name and data[at + 11] & 0x10:
            return at
docs, sub = entry(b'DOCS       '), entry(b'SUB        ')
data[sub + 26:sub + 28] = data[docs + 26:docs + 28]
open(sys.argv[1], 'wb').write(data)
PY
cp loop.img "$out/fat12-folder-loop.img"

# A DOS partition table whose partition runs past the image's end.
head -c 65536 /dev/zero > mbr.img
printf 'label: dos\nstart=8, size=64, type=1\n' | sfdisk -q mbr.img
head -c 16384 mbr.img > "$out/mbr-partition-past-end.img"
head -c 16384 /dev/zero > "$out/zeros.img"

# Archives of one document, and a zip in a zip.
cp "$doc" N.PFS
bsdtar --format zip -cf one.zip N.PFS
cp one.zip "$out/one.zip"
head -c 300 one.zip > "$out/zip-cut-short.zip"
bsdtar --format zip -cf nested.zip one.zip
cp nested.zip "$out/zip-in-zip.zip"
jlha a one.lzh N.PFS >/dev/null
cp one.lzh "$out/one.lzh"
7zz a one.7z N.PFS >/dev/null
cp one.7z "$out/one.7z"
bsdtar -czf "$out/one.tar.gz" N.PFS
bsdtar --format cpio -cf "$out/one.cpio" N.PFS
bsdtar --format zip -cf floppy.zip fat12.img
cp floppy.zip "$out/floppy-in-zip.zip"
ls -l "$out"
