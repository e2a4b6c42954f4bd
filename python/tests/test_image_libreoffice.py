"""What LibreOffice reads of where a document lay: a zip made by bsdtar
whose member's name holds markup, quotes, a control character and a
non-ASCII letter; its document converted to ODT by pfsfilter.image, then
opened by LibreOffice, which writes the document's properties into its
own HTML export."""
import os
import shutil
import subprocess

import pytest

import pfsfilter

SOFFICE = shutil.which("soffice")
if SOFFICE is None or shutil.which("bsdtar") is None:
    pytest.skip("needs LibreOffice (soffice) and bsdtar", allow_module_level=True)

NAME = b'A<b>&"c\x01\xc3\xa9.pfs'


def test_libreoffice_reads_the_provenance_of_a_hostile_name(tmp_path, samples, html_metas):
    members = tmp_path / "members"
    members.mkdir()
    (members / os.fsdecode(NAME)).write_bytes((samples / "memo-write-b.pfs").read_bytes())
    archive = tmp_path / "hostile.zip"
    subprocess.run(["bsdtar", "-cf", str(archive), "--format", "zip", os.fsdecode(NAME)], cwd=members, check=True)
    with pfsfilter.image(archive) as files:
        entry = next(files)
        assert entry.path == os.fsdecode(NAME)
        (tmp_path / "out.odt").write_bytes(entry.convert("odt"))
    profile = (tmp_path / "profile").as_uri()
    subprocess.run([SOFFICE, f"-env:UserInstallation={profile}", "--headless", "--convert-to", "html",
                    "--outdir", str(tmp_path), str(tmp_path / "out.odt")],
                   check=True, stdout=subprocess.DEVNULL, timeout=300)
    metas = html_metas((tmp_path / "out.html").read_text(encoding="utf-8"))
    assert metas["source-container"] == str(archive)
    assert metas["source-container-type"] == "zip"
    assert metas["source-path"] == 'A<b>&"c\ufffd\u00e9.pfs'
    assert metas["source-path-hex"] == NAME.hex()
    assert metas["source-modified-time-zone"] == "local"
    assert metas["source-deleted"] == "false"
