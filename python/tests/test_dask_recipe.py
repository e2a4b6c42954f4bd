"""The Dask recipe of docs/pipelines.md (docs/examples/dask_convert.py), run
on a local distributed cluster of several worker processes over a tree of
generated documents: every output against pfsconv's conversion of the same
input, every report record against pfsconv's batch report of the same list;
documents that hang, crash or kill their worker.
"""
import hashlib
import json
import os
import pathlib
import subprocess
import sys

import dask
import distributed
import pytest

SOURCE = pathlib.Path(os.environ["PFS_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE / "docs" / "examples"))
import dask_convert  # noqa: E402

# Fields whose values the recipe and pfsconv's batch share; "message" is
# compared where both take it from the library.
SHARED = ("path", "size", "sha256", "kind", "typeId", "status", "warnings", "outputSha256", "format", "lost")


@pytest.fixture(scope="module")
def cluster():
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as c, distributed.Client(c) as client:
        yield client


@pytest.fixture()
def archive(tmp_path, pfsconv):
    """Generated documents of every kind in several folders, a copy that
    differs from another only in its extension, a cut one, an empty file, a
    file that is no document, and a symbolic link."""
    generated = tmp_path / "generated"
    generated.mkdir()
    subprocess.run([os.environ["PFS_MAKE_SAMPLES"], str(generated)], check=True, capture_output=True)
    documents = sorted(generated.glob("*.pfs"))
    assert len(documents) == 7
    root = tmp_path / "archive"
    for i in range(4):
        for doc in documents:
            folder = root / f"box-{i}" / doc.stem.split("-")[0]
            folder.mkdir(parents=True, exist_ok=True)
            (folder / doc.name.upper().replace(".PFS", ".DOC")).write_bytes(doc.read_bytes())
    letter = documents[0].read_bytes()
    (root / "box-0" / "LETTER.DOC").write_bytes(letter)
    (root / "box-0" / "LETTER.TXT").write_bytes(letter)        # the same output name as LETTER.DOC
    (root / "box-1" / "CUT.DOC").write_bytes(letter[:-1])
    (root / "box-1" / "EMPTY.DOC").write_bytes(b"")
    (root / "box-1" / "README.TXT").write_bytes(b"not a document\n")
    (root / "box-2" / "LINK.DOC").symlink_to(root / "box-0" / "LETTER.DOC")
    os.chdir(tmp_path)
    return sorted(str(p.relative_to(tmp_path)) for p in root.rglob("*") if p.is_file() or p.is_symlink())


def batch_report(pfsconv, paths, output_dir, to, report, *options):
    subprocess.run([pfsconv, "--files-from", "-", "--output-dir", output_dir, "--to", to, "--report", report, "-q",
                    *options], input="".join(p + "\n" for p in paths).encode(), capture_output=True)
    with open(report, encoding="utf-8") as f:
        return [json.loads(line) for line in f]


@pytest.mark.parametrize("to", ["text", "odt"])
def test_the_recipe_converts_as_pfsconv_does(cluster, archive, pfsconv, to):
    records = dask_convert.convert_archive(cluster, archive, "converted", to, partition_size=5)
    expected = batch_report(pfsconv, archive, "by-pfsconv", to, "batch.jsonl")
    assert [r["path"] for r in records] == archive
    assert len(records) == len(expected)
    for got, want in zip(records, expected):
        assert {k: got[k] for k in SHARED} == {k: want[k] for k in SHARED}, got["path"]
        assert (got["output"] or "").removeprefix("converted/") == (want["output"] or "").removeprefix("by-pfsconv/")
        assert (got["tool"], got["toolVersion"]) == ("pfsfilter", want["toolVersion"])
        if got["status"] == "converted":
            data = pathlib.Path(got["output"]).read_bytes()
            assert data == pathlib.Path(want["output"]).read_bytes(), got["path"]
            assert hashlib.sha256(data).hexdigest() == got["outputSha256"]
            assert got["message"] is None
        else:
            assert got["message"], got["path"]
    statuses = [r["status"] for r in records]
    assert statuses.count("converted") == 4 * 7 + 3
    assert statuses.count("not-a-document") == 2 and statuses.count("not-a-file") == 1
    assert "converted/archive/box-0/LETTER.TXT" + dask_convert.pfsfilter.format_extension(to) in \
        [r["output"] for r in records]
    assert any(r["lost"] for r in records) or to == "odt"
    cut = next(r for r in records if r["path"].endswith("CUT.DOC"))
    assert len(cut["warnings"]) == 1 and "looks truncated" in cut["warnings"][0]
    # Nothing but the outputs: no temporary file is left behind.
    written = sorted(str(p) for p in pathlib.Path("converted").rglob("*") if p.is_file())
    assert written == sorted(r["output"] for r in records if r["status"] == "converted")


def test_a_second_run_leaves_outputs_unless_forced(cluster, archive, pfsconv):
    first = dask_convert.convert_archive(cluster, archive, "converted", "md")
    outputs = {r["output"]: pathlib.Path(r["output"]).stat().st_mtime_ns for r in first if r["status"] == "converted"}
    again = dask_convert.convert_archive(cluster, archive, "converted", "md")
    assert [r["status"] for r in again] == ["output-exists" if r["status"] == "converted" else r["status"]
                                            for r in first]
    assert all("exists and was left as it is" in r["message"] for r in again if r["status"] == "output-exists")
    assert {o: pathlib.Path(o).stat().st_mtime_ns for o in outputs} == outputs
    forced = dask_convert.convert_archive(cluster, archive, "converted", "md", force=True)
    assert [r["status"] for r in forced] == [r["status"] for r in first]


def test_the_script_writes_its_report(archive, tmp_path):
    listing = "".join(p + "\n" for p in archive)
    run = subprocess.run([sys.executable, str(SOURCE / "docs" / "examples" / "dask_convert.py"), "--files-from", "-",
                          "--output-dir", "out", "--to", "html", "--report", "report.jsonl", "--workers", "2"],
                         input=listing.encode(), capture_output=True, timeout=300)
    assert run.returncode == 0, run.stderr.decode()
    with open("report.jsonl", encoding="utf-8") as f:
        lines = [json.loads(line) for line in f]
    assert [r["path"] for r in lines] == archive
    assert sum(r["status"] == "converted" for r in lines) == 4 * 7 + 3
    assert run.stderr.decode().splitlines()[-1] == \
        f"dask_convert: {4 * 7 + 3} of {len(archive)} converted, 0 failed; report in report.jsonl"


class KillOnPoison(distributed.WorkerPlugin):
    """Ends the worker process, as a crash would, when it starts a task that
    holds the name POISON or reads a partition that does."""

    def setup(self, worker):
        self.worker = worker

    def transition(self, key, start, finish, **kwargs):
        if finish != "executing":
            return
        task = self.worker.state.tasks.get(key)
        if task is None:
            return
        held = [repr(task.run_spec)] + [repr(self.worker.data.get(d.key)) for d in task.dependencies]
        if any("POISON" in h for h in held):
            os._exit(1)


def test_a_document_that_kills_its_worker_costs_its_own_record(archive, tmp_path):
    poison = "archive/box-3/POISON.DOC"
    pathlib.Path(poison).write_bytes(pathlib.Path(archive[0]).read_bytes())
    paths = sorted(archive + [poison])
    with dask.config.set({"distributed.scheduler.allowed-failures": 0}), \
            distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as c, \
            distributed.Client(c) as client:
        client.register_worker_plugin(KillOnPoison())
        records = dask_convert.convert_archive(client, paths, "converted", "text", partition_size=4)
    assert [r["path"] for r in records] == paths
    by_status = {}
    for r in records:
        by_status.setdefault(r["status"], []).append(r["path"])
    assert by_status["crashed"] == [poison]
    assert len(by_status["converted"]) == 4 * 7 + 3
    crashed = next(r for r in records if r["status"] == "crashed")
    assert crashed["message"].startswith(f"the worker converting {poison} died")


def test_a_document_that_hangs_or_crashes_costs_its_own_record(tmp_path, pfsconv, monkeypatch):
    """With a module that hangs and crashes on marked documents: each gets
    the record pfsconv's batch gives it, the others convert, and no worker
    is lost on the way."""
    subprocess.run([os.environ["PFS_MAKE_TEST_DOCUMENTS"], str(tmp_path / "docs")], check=True, capture_output=True)
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("PFSFILTER_MODULE", os.environ["PFS_MISBEHAVING_MODULE"])
    paths = ["docs/write-a.doc", "docs/hang.doc", "docs/ibm.doc", "docs/crash.doc", "docs/write-b.doc"]
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as c, \
            distributed.Client(c) as client:
        workers = sorted(client.scheduler_info()["workers"])
        records = dask_convert.convert_archive(client, paths, "converted", "md", partition_size=5, time_limit=1)
        assert sorted(client.scheduler_info()["workers"]) == workers
    expected = batch_report(pfsconv, paths, "by-pfsconv", "md", "batch.jsonl", "--timeout", "1")
    assert [r["status"] for r in records] == ["converted", "timeout", "converted", "crashed", "converted"]
    for got, want in zip(records, expected):
        assert {k: got[k] for k in SHARED} == {k: want[k] for k in SHARED}, got["path"]
    hang = records[1]
    assert hang["message"] == expected[1]["message"] and hang["seconds"] < 10
    assert records[3]["message"].startswith("the conversion of docs/crash.doc died")
    assert not pathlib.Path("converted/docs/hang.md").exists()
