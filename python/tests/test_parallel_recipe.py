"""The GNU parallel recipe of docs/pipelines.md (docs/examples/
parallel_convert.sh) on this machine: chunks as small as one group, run at
once, give the outputs and the report one pfsconv run over the whole list
gives, also where inputs differ only in their extension."""
import json
import os
import pathlib
import subprocess

import pytest

SCRIPT = pathlib.Path(os.environ["PFS_SOURCE_DIR"]) / "docs" / "examples" / "parallel_convert.sh"


def tree(root, samples):
    documents = sorted(samples.glob("*.pfs"))
    for i, doc in enumerate(documents):
        folder = root / f"box-{i % 3}"
        folder.mkdir(parents=True, exist_ok=True)
        # Three inputs for one output name, and one of another name.
        for extension in (".DOC", ".TXT", ".WRI"):
            (folder / f"FILE{i}{extension}").write_bytes(doc.read_bytes())
        (folder / f"FILE{i}-2.DOC").write_bytes(doc.read_bytes())
    (root / "box-0" / "NOTES.TXT").write_bytes(b"no document\n")


def outputs(folder):
    return {str(p.relative_to(folder)): p.read_bytes() for p in folder.rglob("*") if p.is_file()}


def reports(folder):
    lines = []
    for part in sorted(folder.glob("part-*.jsonl")):
        lines += [json.loads(line) for line in part.read_text(encoding="utf-8").splitlines()]
    return sorted(lines, key=lambda r: r["path"])


@pytest.mark.parametrize("chunk", ["-N 1 -j 8", "-N 2 -j 4"])
def test_every_input_gets_its_own_output(tmp_path, samples, pfsconv, chunk):
    tree(tmp_path / "archive", samples)
    listing = subprocess.run(["find", ".", "-type", "f"], cwd=tmp_path, capture_output=True, check=True).stdout
    env = {**os.environ, "PFSCONV": pfsconv, "PFS_PARALLEL_OPTIONS": chunk}
    run = subprocess.run(["sh", str(SCRIPT), "out", "reports", "--to", "md", "-q"], cwd=tmp_path,
                         input=listing, env=env, capture_output=True, timeout=300)
    assert run.returncode == 0, run.stderr.decode()
    merged = reports(tmp_path / "reports")
    assert sorted(r["path"] for r in merged) == sorted(listing.decode().splitlines())
    converted = [r for r in merged if r["status"] == "converted"]
    assert len(converted) == 4 * 7
    assert [r["status"] for r in merged if r not in converted] == ["not-a-document"]
    # Each input its own output, named as pfsconv's batch names them, holding
    # that input's conversion; nothing else in the output folder.
    written = outputs(tmp_path / "out")
    assert sorted(written) == sorted(r["output"].removeprefix("out/") for r in converted)
    for r in converted:
        name = r["path"].removeprefix("./")
        stem = name.rsplit(".", 1)[0]
        assert r["output"] in (f"out/{stem}.md", f"out/{name}.md"), r
        expected = subprocess.run([pfsconv, "-t", "md", str(tmp_path / name)], capture_output=True, check=True).stdout
        assert written[r["output"].removeprefix("out/")] == expected, r["path"]
