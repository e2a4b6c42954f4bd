#!/usr/bin/env python3
"""pfsconv over disk images and archives, against the images that the
fixture container_images makes with mtools, mkfs.fat, sfdisk, xorriso,
ewfacquire, zip, jlha, 7zz and tar (tests/containers/, its manifest.tsv
saying what each holds): every image converted as a tree, each document
byte for byte as its original converted as a plain file, the report's
record of each as the manifest places it, deleted ones under deleted/,
carving, each bad image's own status, the images unchanged; --identify
over an image; --images in a batch over folders and the folder each image
gets; a walk that dies or stops; an entry past the temporary limit.
"""
import argparse
import csv
import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

from batchscript import ARGS, files_under, main, records
import testscript

IMAGES = argparse.Namespace()

# The status each damaged image's own record has.
BAD_STATUS = {
    "bad/truncated.img": "image-truncated",
    "bad/bad-fat.img": "image-damaged",
    "bad/loop.img": "image-loop",
    "bad/past-end.img": "image-partition-past-end",
    "bad/zeros.img": "image-empty",
    "bad/not-an-image.img": "not-an-image",
}
PROBLEMS = set(BAD_STATUS.values()) | {
    "archive-damaged", "archive-expansion-limit", "archive-depth-limit", "image-read-error",
    "image-unsupported", "carved-unopened", "image-walk-failed"}
FAILURES = PROBLEMS - {"carved-unopened"} | {
    "input-error", "output-error", "module-error", "timeout", "memory-limit", "crashed", "killed"}


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def manifest():
    """The manifest's rows, grouped by image in their order."""
    with open(os.path.join(IMAGES.dir, "manifest.tsv"), encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    images = {}
    for row in rows:
        images.setdefault(row["image"], []).append(row)
    return images


ISO_NAME = "ISO 9660 name: "


def places(row):
    """Where the manifest puts a document, as the report may say it:
    (archives around it, partition, path inside, carved offset); for a
    Rock Ridge name also its plain ISO 9660 name, which a reader without
    Rock Ridge gives."""
    levels = row["path"].split("|")
    inside = levels[-1]
    partition = int(row["partition"])
    if inside.startswith("@"):
        return [(tuple(levels[:-1]), None, None, int(inside[1:]))]
    names = [inside]
    if row["note"].startswith(ISO_NAME):
        names.append(row["note"][len(ISO_NAME):])
    return [(tuple(levels[:-1]), partition if partition >= 0 else None, name.lstrip("/"), None) for name in names]


def placed(rec):
    if rec["carvedOffset"] is not None:
        return (tuple(rec["within"]), None, None, rec["carvedOffset"])
    return (tuple(rec["within"]), rec["partition"], rec["pathInside"], None)


def pfsconv(*args, env=None):
    cmd = [ARGS.pfsconv, "--module", ARGS.module] + list(args)
    return testscript.run(cmd, timeout=300, env=env)


class ImagesBase(unittest.TestCase):
    expected = {}   # original -> its text converted as a plain file, for every case

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(IMAGES.dir, "manifest.tsv")):
            raise unittest.SkipTest("no test images (the fixture container_images made none)")

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="pfs-images-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def image(self, name):
        return os.path.join(IMAGES.dir, name)

    def plain(self, original):
        """The original document converted as a file of its own (text)."""
        if original not in ImagesBase.expected:
            r = pfsconv(os.path.join(IMAGES.dir, original))
            self.assertEqual(r.returncode, 0, r.stderr)
            ImagesBase.expected[original] = r.stdout
        return ImagesBase.expected[original]


class ImagesAsTrees(ImagesBase):
    def check_document(self, row, rec, out):
        """A manifest's row against its record and output."""
        deleted = row["state"] in ("deleted", "reused")
        self.assertEqual(rec["deleted"], deleted)
        self.assertNotIn(rec["status"], ("crashed", "killed", "timeout", "memory-limit"), rec["message"])
        if rec["output"] is not None:
            self.assertTrue(os.path.relpath(rec["output"], out).split(os.sep)[0:2].count("deleted") == deleted
                            or not deleted, "a deleted file lies under deleted/")
        if row["outcome"] == "whole":
            self.assertEqual(rec["status"], "converted", rec["message"])
            with open(rec["output"], "rb") as f:
                self.assertEqual(f.read(), self.plain(row["original"]), "as the original converts")
        elif row["outcome"] == "cut":
            self.assertEqual(rec["status"], "converted", rec["message"])
            self.assertIn("truncated", " ".join(rec["warnings"]))
        elif rec["status"] == "converted":   # damaged: never the original's output
            with open(rec["output"], "rb") as f:
                self.assertNotEqual(f.read(), self.plain(row["original"]))

    def test_every_image_converts_as_its_manifest_says(self):
        for image, rows in manifest().items():
            with self.subTest(image):
                carve = ["--carve=all"] if any(row["state"] == "carved" for row in rows) else []
                before = sha256(self.image(image))
                out = os.path.join(self.tmp, image.replace("/", "_"))
                report = out + ".jsonl"
                r = pfsconv("-r", self.image(image), "--output-dir", out, "--report", report, "-j", "2", *carve)
                self.assertEqual(sha256(self.image(image)), before, "the image is never changed")
                recs = records(report)
                by_place = {placed(rec): rec for rec in recs if rec["status"] not in PROBLEMS}
                for row in rows:
                    if row["state"] == "bad":
                        self.assertIn(BAD_STATUS[image], [rec["status"] for rec in recs], r.stderr)
                        continue
                    found = [by_place[p] for p in places(row) if p in by_place]
                    self.assertTrue(found, f"{row['path']}: {r.stderr}")
                    self.check_document(row, found[0], out)
                for rec in recs:
                    self.assertEqual(rec["image"], self.image(image))
                    self.assertTrue(rec["path"].startswith(self.image(image)))
                    if rec["output"] is not None:
                        self.assertTrue(rec["output"].startswith(out + os.sep))
                failed = any(rec["status"] in FAILURES for rec in recs)
                self.assertEqual(r.returncode, 3 if failed else 0, r.stderr)
                # Outputs are where the records say, and nothing else is there.
                self.assertEqual(files_under(out),
                                 sorted(os.path.relpath(rec["output"], out) for rec in recs if rec["output"]))

    def test_the_report_says_where_each_document_lies(self):
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.csv")
        r = pfsconv("-r", self.image("hd-fat16.img"), "--output-dir", out, "--report", report)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(report, encoding="utf-8", newline="") as f:
            rows = {row["pathInside"]: row for row in csv.DictReader(f)}
        # The second partition is small enough for FAT12.
        cases = [
            ("WRITE/LETTER.PFS", "0", "1048576", "fat16", "partition-0/WRITE/LETTER.txt"),
            ("NOTICE.PFS", "1", "32505856", "fat12", "partition-1/NOTICE.txt"),
        ]
        for inside, partition, offset, file_system, output in cases:
            with self.subTest(inside):
                row = rows[inside]
                self.assertEqual((row["partition"], row["partitionOffset"]), (partition, offset))
                self.assertEqual(row["fileSystem"], file_system)
                self.assertEqual(row["imageSha256"], sha256(self.image("hd-fat16.img")))
                self.assertEqual(row["output"], os.path.join(out, output))
                self.assertEqual(row["modifiedLocal"], "true", "FAT keeps local times")
                self.assertEqual(row["deleted"], "false")

    def test_a_deleted_name_that_lost_its_letter_is_marked(self):
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        pfsconv("-r", self.image("floppy-144.img"), "--output-dir", out, "--report", report)
        rec = next(rec for rec in records(report) if rec["pathInside"] == "ARCHIVE/_LDLOG.PFS")
        self.assertEqual((rec["deleted"], rec["nameGuessed"], rec["status"]), (True, True, "converted"))
        self.assertEqual(rec["output"], os.path.join(out, "deleted", "ARCHIVE", "_LDLOG.txt"))
        # Without deleted files, only the live ones.
        out2 = os.path.join(self.tmp, "live")
        report2 = os.path.join(self.tmp, "live.jsonl")
        r = pfsconv("-r", self.image("floppy-144.img"), "--output-dir", out2, "--report", report2, "--no-deleted")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse(any(rec["deleted"] for rec in records(report2)))
        self.assertFalse(os.path.exists(os.path.join(out2, "deleted")))


    def test_other_formats_are_the_originals_and_record_where_they_lay(self):
        """Markdown byte for byte; HTML but for its lines of provenance,
        which name the image and the path inside; ODT's content."""
        image = self.image("floppy-144.img")
        # The original under the name it has in the image, which the outputs' titles take.
        named = os.path.join(self.tmp, "MEMO.PFS")
        shutil.copyfile(self.image("originals/memo-write-b.pfs"), named)
        cases = [("markdown", "md"), ("html", "html"), ("odt", "odt")]
        for fmt, ext in cases:
            with self.subTest(fmt):
                out = os.path.join(self.tmp, fmt)
                r = pfsconv("-r", image, "--output-dir", out, "-t", fmt)
                self.assertEqual(r.returncode, 0, r.stderr)
                plain = os.path.join(self.tmp, "plain." + ext)
                self.assertEqual(pfsconv(named, "-o", plain).returncode, 0)
                inside = os.path.join(out, "DOCS", "MEMO." + ext)
                if fmt == "odt":
                    with zipfile.ZipFile(plain) as a, zipfile.ZipFile(inside) as b:
                        self.assertEqual(a.read("content.xml"), b.read("content.xml"))
                    continue
                with open(plain, "rb") as a, open(inside, "rb") as b:
                    mine, theirs = a.read(), b.read()
                if fmt == "markdown":
                    self.assertEqual(theirs, mine)
                    continue
                provenance = re.compile(rb'^<meta name="source-[^\n]*\n', re.M)
                self.assertEqual(provenance.sub(b"", theirs), provenance.sub(b"", mine))
                self.assertIn(b'<meta name="source-container" content="' + image.encode() + b'">', theirs)
                self.assertIn(b'<meta name="source-path" content="DOCS/MEMO.PFS">', theirs)


class ImagesInABatch(ImagesBase):
    def test_bad_images_each_give_their_record_and_the_batch_goes_on(self):
        # In a batch over folders a file is walked only when it looks like
        # an image: the text named as one is no document there.
        statuses = dict(BAD_STATUS, **{"bad/not-an-image.img": "not-a-document"})
        root = os.path.join(self.tmp, "in")
        os.makedirs(root)
        for image in statuses:
            shutil.copyfile(self.image(image), os.path.join(root, os.path.basename(image)))
        shutil.copyfile(self.image("originals/memo-write-b.pfs"), os.path.join(root, "zz-memo.pfs"))
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv("-r", root, "--images", "--output-dir", out, "--report", report)
        self.assertEqual(r.returncode, 3, r.stderr)
        recs = records(report)
        for image, status in statuses.items():
            with self.subTest(image):
                path = os.path.join(root, os.path.basename(image))
                mine = [rec for rec in recs if rec["path"].startswith(path)]
                self.assertIn(status, [rec["status"] for rec in mine])
                line = next(rec["message"] for rec in mine if rec["status"] == status)
                self.assertIn(path, line, "the message names the image")
                if status in PROBLEMS:
                    self.assertIn(line, r.stderr.decode(), "each problem is said on its line")
        memo = next(rec for rec in recs if rec["path"] == os.path.join(root, "zz-memo.pfs"))
        self.assertEqual(memo["status"], "converted")
        self.assertIn(b"parts of disk images or archives could not be read", r.stderr)

    def test_images_in_folders_each_get_a_folder_of_their_own_name(self):
        root = os.path.join(self.tmp, "in")
        os.makedirs(os.path.join(root, "disks", "floppy-720.img.d"))
        shutil.copyfile(self.image("floppy-720.img"), os.path.join(root, "disks", "floppy-720.img"))
        shutil.copyfile(self.image("originals/letter-write-a.pfs"),
                        os.path.join(root, "disks", "floppy-720.img.d", "LETTER.PFS"))
        # An archive named as a document's output would be.
        shutil.copyfile(self.image("docs.zip"), os.path.join(root, "disks", "notes.txt"))
        shutil.copyfile(self.image("originals/memo-write-b.pfs"), os.path.join(root, "disks", "notes.pfs"))
        out = os.path.join(self.tmp, "skipped")
        r = pfsconv("-r", root, "--output-dir", out)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(b"2 are disk images or archives, whose documents --images converts", r.stderr)
        self.assertEqual(files_under(out), ["disks/floppy-720.img.d/LETTER.txt", "disks/notes.txt"])

        out = os.path.join(self.tmp, "out")
        r = pfsconv("-r", root, "--images", "--output-dir", out)
        self.assertEqual(r.returncode, 0, r.stderr)
        found = files_under(out)
        for expected in ["disks/floppy-720.img/LETTER.txt", "disks/floppy-720.img/REPORTS/PW1.txt",
                         "disks/floppy-720.img.d/LETTER.txt", "disks/notes.txt",
                         "disks/notes.txt~2/DOCS/MEMO.txt"]:
            self.assertIn(expected, found)
        with open(os.path.join(out, "disks", "notes.txt"), "rb") as f:
            self.assertEqual(f.read(), self.plain("originals/memo-write-b.pfs"), "the document's own output")

    def test_identify_lists_an_images_entries_and_their_places(self):
        r = pfsconv("--identify", "-r", self.image("floppy-144.img"))
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = [line.split("\t") for line in r.stdout.decode().splitlines()]
        by_place = {fields[5]: fields for fields in lines}
        self.assertEqual(by_place["DOCS/MEMO.PFS"][1:5],
                         ["document", "application/x-pfs-write-b", "1013", "PFS: WRITE B"])
        self.assertEqual(by_place["deleted/ARCHIVE/Old newsletter.pfs"][1], "document")
        r = pfsconv("--identify", "--json", "-r", self.image("floppy-144.img"))
        recs = [json.loads(line) for line in r.stdout.decode().splitlines()]
        old = next(rec for rec in recs if rec["pathInside"] == "ARCHIVE/Old newsletter.pfs")
        self.assertEqual((old["status"], old["deleted"], old["fileSystem"]), ("document", True, "fat12"))
        r = pfsconv("--identify", "-r", self.image("bad/zeros.img"))
        self.assertEqual(r.returncode, 3)
        self.assertEqual(r.stdout.decode().split("\t")[1], "image-empty")

    def test_a_walk_that_dies_or_stops_costs_one_record(self):
        cases = [("crash:2", "crashed"), ("stall:2", "made no progress")]
        for fault, said in cases:
            with self.subTest(fault):
                # A sanitized build's own handler would turn the fault into
                # an ordinary exit: the walk must die of it as a release
                # build's does.
                env = dict(os.environ, LD_PRELOAD=IMAGES.walk_faults, PFS_WALK_FAULT=fault,
                           ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":handle_segv=0")
                out = os.path.join(self.tmp, fault.replace(":", "-"))
                report = out + ".jsonl"
                r = pfsconv("-r", self.image("docs.tar"), "--output-dir", out, "--report", report, "-j", "1",
                            "--timeout", "2", env=env)
                self.assertEqual(r.returncode, 3, r.stderr)
                recs = records(report)
                self.assertEqual(len(recs), 3, "two entries and the walk's own record")
                self.assertEqual([rec["status"] for rec in recs[:2]], ["converted", "converted"])
                self.assertEqual(recs[2]["status"], "image-walk-failed")
                self.assertIn(said, recs[2]["message"])
                self.assertIn(self.image("docs.tar"), recs[2]["message"])

    def test_a_batch_stopped_while_an_image_is_read_says_so(self):
        env = dict(os.environ, LD_PRELOAD=IMAGES.walk_faults, PFS_WALK_FAULT="stall:2")
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        cmd = [ARGS.pfsconv, "--module", ARGS.module, "-r", self.image("docs.tar"), "--output-dir", out,
               "--report", report, "-j", "1", "--timeout", "0"]
        proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        # Once the two entries before the stall are reported, the walk waits for ever.
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and (not os.path.exists(report) or len(records(report)) < 2):
            time.sleep(0.05)
        proc.send_signal(signal.SIGINT)
        _, stderr = proc.communicate(timeout=120)
        self.assertEqual(proc.returncode, 130, stderr)
        recs = records(report)
        self.assertEqual([rec["status"] for rec in recs], ["converted", "converted", "interrupted"])
        self.assertIn(self.image("docs.tar"), recs[2]["message"])

    def test_an_entry_past_the_temporary_limit_is_refused_alone(self):
        out = os.path.join(self.tmp, "out")
        report = os.path.join(self.tmp, "r.jsonl")
        r = pfsconv("-r", self.image("hd-fat16.img"), "--output-dir", out, "--report", report,
                    "--temp-limit", "3000")
        self.assertEqual(r.returncode, 3, r.stderr)
        by_inside = {rec["pathInside"]: rec for rec in records(report)}
        for inside in ("BIG/WRITE-A.DOC", "BIG/First Choice three.doc"):
            self.assertEqual(by_inside[inside]["status"], "input-error")
            self.assertIn("--temp-limit", by_inside[inside]["message"])
        self.assertEqual(by_inside["WRITE/LETTER.PFS"]["status"], "converted")


if __name__ == "__main__":
    ap = argparse.ArgumentParser(add_help=False)
    ap.add_argument("--images-dir", dest="dir", required=True)
    ap.add_argument("--walk-faults", required=True)
    _, rest = ap.parse_known_args(namespace=IMAGES)
    sys.argv = [sys.argv[0]] + rest
    main()
