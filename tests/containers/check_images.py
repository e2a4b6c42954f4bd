#!/usr/bin/env python3
"""Checks that the test images are what their manifest says, reading them
with the tools people use (file, mtools, isoinfo, ewfverify, unzip, lhasa,
7zz, tar), never with this project's code: file(1) names each image's kind and
minfo each FAT volume's; the E01 holds the 1.44 MB floppy; every live
document of the manifest comes out of its image, byte for byte its
original; the deleted ones are gone from the listings, those deleted
whole still whole at a sector of the image; the fragmented
one's clusters are not contiguous; the carved ones stand at their
offsets.

    check_images.py IMAGES     (the folder make_images.sh made)
"""
import csv
import hashlib
import os
import subprocess
import sys
import tempfile

MTOOLS_ENV = dict(os.environ, MTOOLSRC="/dev/null", MTOOLS_SKIP_CHECK="1")

# What file(1) says of each image, in part.
FILE_SAYS = {
    "floppy-144.img": "FAT (12 bit)", "floppy-720.img": "Media descriptor 0xf9",
    "hd-fat16.img": "partition 2 : ID=0x1", "cd.iso": "ISO 9660 CD-ROM filesystem data 'PFSCD'",
    "cd-rr.iso": "ISO 9660 CD-ROM filesystem data 'PFSCD'",
    "floppy.E01": "EWF/Expert Witness/EnCase image", "carve-raw.img": "data",
    "docs.zip": "Zip archive data", "docs.lzh": "LHa (2.x) archive data  [lh5]",
    "docs.7z": "7-zip archive data", "docs.tar": "POSIX tar archive",
    "docs.tar.gz": "gzip compressed data", "nested.tar.gz": "gzip compressed data",
    "floppy-720.zip": "Zip archive data", "bad/truncated.img": "DOS/MBR boot sector",
    "bad/past-end.img": "startsector 16384, 114688 sectors", "bad/zeros.img": "data",
    "bad/not-an-image.img": "ASCII text",
}

# What minfo says of each FAT volume's type: (image, offset): type.
MINFO_SAYS = {
    ("floppy-144.img", "0"): "FAT12", ("floppy-720.img", "0"): "FAT12",
    ("hd-fat16.img", "1048576"): "FAT16", ("hd-fat16.img", "32505856"): "FAT12",
    ("bad/past-end.img", "1048576"): "FAT12",
}


def expect(condition, message):
    if not condition:
        sys.exit(f"check_images.py: {message}")


def run(args, **kw):
    done = subprocess.run(args, stdout=subprocess.PIPE, **kw)
    expect(done.returncode == 0, f"{' '.join(args)} failed (status {done.returncode})")
    return done.stdout


def fat_image(path, offset):
    return path if offset == "0" else f"{path}@@{offset}"


def lha_name(path):
    # lhasa shows a name that an MS-DOS header holds in capitals in small letters.
    return path.lower() if path == path.upper() else path


# How each kind of file gives one member's bytes: (image file, path) -> bytes.
def member(image, path, offset):
    name = os.path.basename(image)
    if name.endswith(".img") and not name.startswith("carve"):
        return run(["mcopy", "-n", "-i", fat_image(image, offset), "::" + path, "-"], env=MTOOLS_ENV)
    if name.endswith(".iso"):
        return run(["isoinfo", "-R" if name == "cd-rr.iso" else "-J", "-i", image, "-x", path])
    if name.endswith(".zip"):
        return run(["unzip", "-p", image, path.replace("[", "[[]")])
    if name.endswith(".lzh"):
        return run(["lhasa", "pq", image, lha_name(path)])
    if name.endswith(".7z"):
        return run(["7zz", "e", "-so", image, path], stderr=subprocess.DEVNULL)
    if name.endswith((".tar", ".tar.gz")):
        return run(["tar", "-xOf", image, path])
    sys.exit(f"check_images.py: no tool reads {image}")


def nested_member(folder, row, work):
    """The bytes of a row's document, opening each nested level in turn."""
    image, *inner = row["path"].split("|")
    outer = os.path.join(folder, row["image"])
    if not inner:
        return member(outer, image, row["offset"])
    level = os.path.join(work, os.path.basename(image))
    with open(level, "wb") as f:
        f.write(member(outer, image, "0"))
    return member(level, inner[0], row["offset"])


def check_row(folder, row, work):
    original = open(os.path.join(folder, row["original"]), "rb").read()
    where = f"{row['image']}: {row['path']}"
    if row["state"] == "carved":
        at = int(row["path"][1:])
        data = open(os.path.join(folder, row["image"]), "rb").read()[at:at + len(original)]
        want = original if row["outcome"] == "whole" else original[:len(data)]
        expect(data == want and (row["outcome"] == "whole") == (len(data) == len(original)),
               f"{where} is not {row['original']} ({row['outcome']})")
    elif row["image"] == "floppy.E01":
        pass   # its media is floppy-144.img's (main)
    elif row["state"] in ("live", "fragmented"):
        expect(nested_member(folder, row, work) == original, f"{where} is not {row['original']}")
    elif row["image"].endswith(".img") and row["image"] not in ("bad/truncated.img",):
        folder_path, name = row["path"].rsplit("/", 1)
        listing = run(["mdir", "-b", "-i", fat_image(os.path.join(folder, row["image"]), row["offset"]),
                       "::" + (folder_path or "/")], env=MTOOLS_ENV).decode()
        expect(name not in listing, f"{where} is deleted but mdir lists it")


def sector_copies(data, original):
    """How many times original stands whole in data from a sector's start."""
    found, at = 0, data.find(original)
    while at >= 0:
        found += at % 512 == 0
        at = data.find(original, at + 1)
    return found


def check_deleted_whole(folder, rows):
    """A document deleted whole still stands in its image, contiguous from
    a sector: each original stands there once for each live (unfragmented)
    copy and each deleted whole one."""
    wanted = {}
    for r in rows:
        if r["image"] in ("floppy-144.img", "bad/truncated.img") and (
                r["state"] == "live" or (r["state"] == "deleted" and r["outcome"] == "whole")):
            key = (r["image"], r["original"])
            wanted[key] = wanted.get(key, 0) + 1
    for (image, original), copies in wanted.items():
        data = open(os.path.join(folder, image), "rb").read()
        found = sector_copies(data, open(os.path.join(folder, original), "rb").read())
        expect(found >= copies, f"{image} holds {original} whole {found} times, not {copies}")


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    folder = argv[1]
    if not os.path.exists(os.path.join(folder, "manifest.tsv")):
        print(f"check_images.py: no test images in {folder} (make_images.sh skipped: a tool is missing)")
        sys.exit(77)
    for image, says in FILE_SAYS.items():
        out = run(["file", "-b", os.path.join(folder, image)]).decode()
        expect(says in out, f"file(1) calls {image} '{out.strip()}', not '{says}'")
    # ewfverify checks the media against the digest stored with it, which
    # must be floppy-144.img's.
    for (image, offset), fat in MINFO_SAYS.items():
        info = run(["minfo", "-i", fat_image(os.path.join(folder, image), offset), "::"], env=MTOOLS_ENV).decode()
        expect(f'disk type="{fat}' in info, f"minfo does not call {image}@{offset} {fat}")
    run(["ewfverify", "-q", os.path.join(folder, "floppy.E01")])
    floppy = hashlib.md5(open(os.path.join(folder, "floppy-144.img"), "rb").read()).hexdigest()
    expect(floppy in run(["ewfinfo", os.path.join(folder, "floppy.E01")]).decode(),
           "floppy.E01's media is not floppy-144.img")
    chain = run(["mshowfat", "-i", os.path.join(folder, "floppy-144.img"), "::/WORK/Scattered letter.pfs"],
                env=MTOOLS_ENV).decode()
    expect(chain.count("<") > 1, f"Scattered letter.pfs is in one run: {chain}")
    with open(os.path.join(folder, "manifest.tsv"), newline="") as f:
        rows = [r for r in csv.DictReader(f, delimiter="\t") if r["state"] != "bad"]
    with tempfile.TemporaryDirectory() as work:
        for r in rows:
            check_row(folder, r, work)
    check_deleted_whole(folder, rows)
    print(f"check_images.py: {folder} holds what its manifest says")


if __name__ == "__main__":
    main(sys.argv)
