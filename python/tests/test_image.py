"""pfsfilter.image over the disk images and archives that real tools made
(the fixture container_images, PFS_CONTAINER_IMAGES, with its manifest of
every document placed): each document found converts as its original
does as a plain file, its outputs name where it lay, and bad images, bad
arguments and an entry the walk has passed raise as the package raises."""
import csv
import json
import os
import pathlib

import pytest

import pfsfilter

IMAGES = pathlib.Path(os.environ.get("PFS_CONTAINER_IMAGES", "/nonexistent"))
if not (IMAGES / "manifest.tsv").exists():
    pytest.skip("no test images (the fixture container_images was skipped)", allow_module_level=True)


def manifest(image):
    with open(IMAGES / "manifest.tsv", newline="") as rows:
        return [row for row in csv.DictReader(rows, delimiter="\t") if row["image"] == image]


def entry_path(row):
    """The manifest's path as ImageEntry.path gives it: nested levels
    joined by "/", no leading "/"."""
    return "/".join(part.lstrip("/") for part in row["path"].split("|"))


@pytest.mark.parametrize("image", ["floppy-144.img", "hd-fat16.img", "cd.iso", "docs.zip", "docs.lzh",
                                   "docs.7z", "nested.tar.gz", "floppy-720.zip"])
def test_every_whole_document_converts_as_its_file(image, html_metas):
    expected = {entry_path(row): row for row in manifest(image) if row["outcome"] == "whole"}
    assert expected, image
    found = {}
    with pfsfilter.image(IMAGES / image) as files:
        for entry in files:
            row = expected.get(entry.path)
            if row is None:
                continue
            found[entry.path] = entry
            original = IMAGES / row["original"]
            assert entry.kind == pfsfilter.identify(original)[0], entry.path
            assert entry.convert("text") == pfsfilter.convert(original, "text"), entry.path
            assert entry.deleted == (row["state"] == "deleted"), entry.path
            assert entry.origin["source-container"] == str(IMAGES / image)
            if row["partition"] != "-1":
                assert entry.origin["source-partition"] == int(row["partition"])
                assert entry.origin["source-partition-offset"] == int(row["offset"])
            trace = json.loads(entry.convert("json").splitlines()[0])
            assert trace["origin"] == entry.origin, entry.path
            metas = html_metas(entry.convert("html"))
            assert metas["source-container"] == str(IMAGES / image)
            assert metas["source-path"] == entry.origin["source-path"]
    assert sorted(found) == sorted(expected)


def test_a_deleted_short_name_shows_its_lost_letter():
    with pfsfilter.image(IMAGES / "floppy-144.img") as files:
        lost = [e for e in files if e.path == "ARCHIVE/_LDLOG.PFS"]
    assert len(lost) == 1 and lost[0].deleted and lost[0].name_guessed
    assert lost[0].origin["source-deleted"] is True and lost[0].origin["source-name-guessed"] is True


def test_fat_times_are_said_to_be_local(html_metas):
    with pfsfilter.image(IMAGES / "floppy-144.img") as files:
        memo = next(e for e in files if e.path == "DOCS/MEMO.PFS")
        assert memo.origin["source-modified-time-zone"] == "local"
        assert not memo.origin["source-modified"].endswith("Z")
        assert html_metas(memo.convert("html"))["source-modified-time-zone"] == "local"


def test_deleted_false_leaves_deleted_files_out():
    with pfsfilter.image(IMAGES / "floppy-144.img", deleted=False) as files:
        paths = [(e.path, e.deleted) for e in files]
    assert paths and not any(deleted for _, deleted in paths)
    assert "DOCS/MEMO.PFS" in [path for path, _ in paths]


def test_a_part_that_cannot_be_walked_is_an_entry_and_the_rest_converts():
    with pfsfilter.image(IMAGES / "bad" / "loop.img") as files:
        entries = list((e, e.convert("text") if e.kind else None) for e in files)
    problems = [e for e, _ in entries if e.problem]
    assert [p.problem for p in problems] == ["image-loop"]
    assert str(IMAGES / "bad" / "loop.img") in problems[0].message
    converted = {e.path for e, text in entries if text}
    assert "DOCS/MEMO.PFS" in converted


def test_a_problem_or_a_passed_entry_does_not_convert():
    with pfsfilter.image(IMAGES / "bad" / "loop.img") as files:
        problem = next(e for e in files if e.problem)
        with pytest.raises(pfsfilter.UsageError, match="not the image's current one"):
            problem.convert()
    with pfsfilter.image(IMAGES / "floppy-144.img") as files:
        first, second = next(files), next(files)
        with pytest.raises(pfsfilter.UsageError, match="the walk has gone past it"):
            first.convert()
        second.convert() if second.kind else None
    with pytest.raises(pfsfilter.UsageError, match="the image was closed"):
        second.convert()


def test_a_file_that_is_no_document_converts_as_such_a_file_would():
    with pfsfilter.image(IMAGES / "floppy-144.img") as files:
        readme = next(e for e in files if e.path == "README.TXT")
        assert readme.kind is None and readme.problem is None
        with pytest.raises(pfsfilter.NotADocumentError, match="README.TXT"):
            readme.convert()


@pytest.mark.parametrize("path, kwargs, error, words", [
    ("bad/not-an-image.img", {}, pfsfilter.NotADocumentError, "not-an-image.img is no disk image or archive"),
    ("no-such.img", {}, pfsfilter.InputOutputError, "no-such.img"),
    ("floppy-144.img", {"carve": "everywhere"}, pfsfilter.UsageError, "carve 'everywhere'"),
])
def test_what_cannot_be_opened_raises_with_the_message(path, kwargs, error, words):
    with pytest.raises(error) as raised:
        pfsfilter.image(IMAGES / path, **kwargs)
    assert words in str(raised.value)
