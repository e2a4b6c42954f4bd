"""The pfsfilter package against the reviewed golden outputs and against
pfsconv itself: the same output, the same messages, the same statuses."""
import json
import os
import pathlib
import signal
import subprocess
import threading
import warnings

import pytest

import pfsfilter

SAMPLES = [
    ("letter-write-a", "PFS: WRITE A", 1012),
    ("memo-write-b", "PFS: WRITE B", 1013),
    ("report-professional-write-1", "Professional Write 1", 1014),
    ("minutes-professional-write-2", "Professional Write 2", 1015),
    ("log-ibm-writing-assistant", "IBM Writing Assistant", 1016),
    ("notice-first-choice-2", "PFS: First Choice 2.0", 1017),
    ("newsletter-first-choice-3", "PFS: First Choice 3.0", 1058),
]
FORMATS = [("text", "txt"), ("markdown", "md"), ("html", "html"), ("json", "jsonl")]


def pfsconv_says(pfsconv, *args, stdin=None):
    """pfsconv's exit status and its one message line, without the prefix."""
    run = subprocess.run([pfsconv, *args], input=stdin, capture_output=True, env={**os.environ, "LC_ALL": "C"})
    lines = run.stderr.decode().splitlines()
    return run.returncode, lines[0].removeprefix("pfsconv: ") if lines else ""


@pytest.mark.parametrize("stem,kind,type_id", SAMPLES)
def test_identify(samples, stem, kind, type_id):
    path = samples / f"{stem}.pfs"
    assert pfsfilter.identify(path) == (kind, type_id)
    assert pfsfilter.identify(str(path)) == (kind, type_id)
    assert pfsfilter.identify(path.read_bytes()) == (kind, type_id)


def test_identify_answers_none_for_what_is_no_document():
    assert pfsfilter.identify(b"just text, no document") is None
    assert pfsfilter.identify(b"") is None


@pytest.mark.parametrize("to,extension", FORMATS)
@pytest.mark.parametrize("stem,kind,type_id", SAMPLES)
def test_convert_gives_the_golden_output(samples, golden, stem, kind, type_id, to, extension):
    expected = (golden / f"{stem}.{extension}").read_text(encoding="utf-8")
    path = samples / f"{stem}.pfs"
    assert pfsfilter.convert(path, to=to) == expected
    assert pfsfilter.convert(bytearray(path.read_bytes()), to=extension, name=path.name) == expected
    result = pfsfilter.conversion(memoryview(path.read_bytes()), to, name=path.name)
    assert (result.output, result.kind, result.type_id, result.warnings) == (expected, kind, type_id, [])


@pytest.mark.parametrize("to,extension", FORMATS + [("odt", "odt")])
def test_lost_is_what_the_batch_report_says(samples, pfsconv, tmp_path, to, extension):
    paths = [str(samples / f"{stem}.pfs") for stem, _, _ in SAMPLES]
    report = tmp_path / "report.jsonl"
    subprocess.run([pfsconv, "--files-from", "-", "--output-dir", str(tmp_path / "out"), "--to", to,
                    "--report", str(report), "-q"], input="".join(p + "\n" for p in paths).encode(), check=True)
    expected = {r["path"]: r["lost"] for r in map(json.loads, report.read_text(encoding="utf-8").splitlines())}
    for path in paths:
        assert pfsfilter.conversion(path, to).lost == expected[path], path
        assert pfsfilter.conversion(pathlib.Path(path).read_bytes(), to, name=path).lost == expected[path], path


@pytest.mark.parametrize("options,args", [
    ({"width": 40}, ["-w", "40"]),
    ({"headers": False, "commands": False}, ["--no-headers", "--no-commands"]),
    ({"encoding": "cp850", "to": "md"}, ["-e", "cp850", "-t", "md"]),
    ({"to": "fodt"}, ["-t", "fodt"]),
])
def test_options_as_pfsconv_takes_them(samples, pfsconv, options, args):
    path = samples / "letter-write-a.pfs"
    expected = subprocess.run([pfsconv, *args, str(path)], capture_output=True, check=True).stdout.decode()
    assert pfsfilter.convert(path, **options) == expected


def test_odt_is_the_zipped_package(samples, tmp_path, pfsconv):
    path = samples / "memo-write-b.pfs"
    package = pfsfilter.convert(path, to="odt")
    assert isinstance(package, bytes)
    subprocess.run([pfsconv, str(path), "-o", str(tmp_path / "memo.odt")], check=True)
    assert package == (tmp_path / "memo.odt").read_bytes()


# Each error: the exception, the status and the message pfsconv gives.
ERRORS = [
    ("a missing file", lambda s, t: (str(t / "GONE.DOC"),), {}, pfsfilter.InputOutputError),
    ("a folder", lambda s, t: (str(t),), {}, pfsfilter.InputOutputError),
    ("no document", lambda s, t: (str(s / "README.md"),), {}, pfsfilter.NotADocumentError),
    ("an empty file", lambda s, t: (str(t / "empty.doc"),), {}, pfsfilter.NotADocumentError),
    ("an unknown format", lambda s, t: ("-t", "rtf", str(s / "letter-write-a.pfs")), {"to": "rtf"},
     pfsfilter.UsageError),
    ("an unknown code page", lambda s, t: ("-e", "klingon", str(s / "letter-write-a.pfs")), {"encoding": "klingon"},
     pfsfilter.UsageError),
    ("a width out of range", lambda s, t: ("-w", "10001", str(s / "letter-write-a.pfs")), {"width": 10001},
     pfsfilter.UsageError),
    ("no module", lambda s, t: ("--module", str(t / "none.so"), str(s / "letter-write-a.pfs")),
     {"module": "MODULE"}, pfsfilter.InputOutputError),
]


@pytest.mark.parametrize("what,args,options,error", ERRORS, ids=[e[0] for e in ERRORS])
def test_errors_carry_pfsconv_messages(samples, tmp_path, pfsconv, what, args, options, error):
    (tmp_path / "empty.doc").write_bytes(b"")
    argv = args(samples, tmp_path)
    status, message = pfsconv_says(pfsconv, *argv)
    if options.get("module") == "MODULE":
        options = {"module": tmp_path / "none.so"}
    with pytest.raises(error) as raised:
        pfsfilter.convert(argv[-1], **options)
    assert raised.value.status == status
    assert isinstance(raised.value, pfsfilter.Error)
    said = str(raised.value)
    # pfsconv's advice names its command line; the package's, what a
    # program can do.
    options = ("--module", "--list-encodings", "-r DIR")
    assert not any(option in said for option in options), said
    if any(option in message for option in options):
        assert said.split(";")[0] == message.split(";")[0]
    else:
        assert said.splitlines()[0] == message


def test_a_wrong_type_is_a_type_error(samples):
    with pytest.raises(TypeError):
        pfsfilter.convert(12)
    with pytest.raises(TypeError):
        pfsfilter.convert(samples / "letter-write-a.pfs", width="wide")


def test_a_truncated_document_warns_as_pfsconv_does(samples, tmp_path, pfsconv):
    cut = tmp_path / "CUT.DOC"
    cut.write_bytes((samples / "letter-write-a.pfs").read_bytes()[:-1])
    _, message = pfsconv_says(pfsconv, str(cut))
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        text = pfsfilter.convert(cut)
    assert text.startswith("Harbor Office Supply Company")
    assert [(w.category, str(w.message)) for w in caught] == [
        (pfsfilter.DocumentWarning, message.removeprefix("warning: "))]
    assert pfsfilter.conversion(cut).warnings == [message.removeprefix("warning: ")]


def test_read_gives_the_model_pfsconv_info_describes(samples, pfsconv):
    import json
    path = samples / "letter-write-a.pfs"
    info = json.loads(subprocess.run([pfsconv, "--info", str(path)], capture_output=True, check=True).stdout)
    doc = pfsfilter.read(path)
    assert (doc["kind"], doc["type_id"], doc["warnings"]) == (info["kind"], info["typeId"], [])
    lines = lambda block: [{"text": "".join(r["text"] for r in p["runs"]), "align": p["align"]} for p in block]
    assert lines(doc["header"]) == info["header"]
    assert lines(doc["footer"]) == info["footer"]
    assert len(doc["paragraphs"]) == info["paragraphs"]
    first = doc["paragraphs"][0]
    assert (first["left_margin"], first["right_margin"]) == (info["margins"]["left"], info["margins"]["right"])
    assert first["tabs"] == [{"position": t["position"], "kind": t["kind"]} for t in info["tabStops"]]
    runs = [r for p in doc["paragraphs"] for r in p["runs"]]
    assert {"kind": "text", "text": "twelve desk lamps", "attributes": ["bold"], "size": 24} in runs
    assert any(r["kind"] == "page break" for r in runs)
    assert {"kind": "command", "text": "*NEW PAGE*", "attributes": [], "size": 24} in runs
    assert pfsfilter.read(path.read_bytes(), name=path.name) == doc
    with pytest.raises(pfsfilter.NotADocumentError):
        pfsfilter.read(b"no document", name="x.doc")


def test_the_gil_is_released_while_a_document_converts(samples, tmp_path):
    # The conversion reads a pipe that only this thread, which needs the
    # GIL, fills: it can finish only if the converting thread let go.
    fifo = tmp_path / "pipe.doc"
    os.mkfifo(fifo)
    answers = []
    worker = threading.Thread(target=lambda: answers.append(pfsfilter.convert(fifo)))
    worker.start()
    with open(fifo, "wb") as pipe:
        pipe.write((samples / "letter-write-a.pfs").read_bytes())
    worker.join(timeout=60)
    assert not worker.is_alive()
    assert answers and answers[0].startswith("Harbor Office Supply Company")


def test_the_version_is_the_projects(source_dir):
    cmake = (source_dir / "CMakeLists.txt").read_text()
    assert f"project(pfsfilter VERSION {pfsfilter.__version__} " in cmake


def test_format_names_and_extensions():
    assert [(pfsfilter.format_name(n), pfsfilter.format_extension(n)) for n in ("TXT", "md", "htm", "json")] == [
        ("text", ".txt"), ("markdown", ".md"), ("html", ".html"), ("json", ".jsonl")]
    with pytest.raises(pfsfilter.UsageError, match="unknown output format 'rtf'"):
        pfsfilter.format_extension("rtf")


def test_printable_names_as_pfsconv_shows_them(tmp_path, pfsconv):
    name = os.fsdecode(b"line\nbreak \x1b[31m \xff.DOC")
    status, message = pfsconv_says(pfsconv, str(tmp_path / name))
    assert message == f"cannot open {pfsfilter.printable_name(str(tmp_path / name))}: no such file; " \
                      "check the name and the folder"
    assert pfsfilter.printable_name(b"a\\b") == "a\\\\b"


def test_threads_convert_at_once_as_one_does(samples, golden):
    from concurrent.futures import ThreadPoolExecutor
    jobs = [(stem, to, extension) for stem, _, _ in SAMPLES for to, extension in FORMATS] * 8
    with ThreadPoolExecutor(max_workers=8) as pool:
        outputs = list(pool.map(lambda job: pfsfilter.convert(samples / f"{job[0]}.pfs", to=job[1]), jobs))
    for (stem, _, extension), output in zip(jobs, outputs):
        assert output == (golden / f"{stem}.{extension}").read_text(encoding="utf-8"), (stem, extension)


# Every name pfsconv -t takes, the type of what convert answers for it, and
# how its output begins (the zipped packages and PDF by their magic bytes).
EVERY_FORMAT = [
    ("text", str, None), ("txt", str, None), ("markdown", str, None), ("md", str, None),
    ("html", str, None), ("htm", str, None), ("json", str, None), ("jsonl", str, None),
    ("fodt", str, None), ("odt", bytes, b"PK\x03\x04"), ("epub", bytes, b"PK\x03\x04"),
    ("pdf", bytes, b"%PDF-"), ("docx", bytes, b"PK\x03\x04"),
]


@pytest.mark.parametrize("to,kind,magic", EVERY_FORMAT, ids=[f[0] for f in EVERY_FORMAT])
def test_every_format_comes_as_text_or_bytes(samples, pfsconv, tmp_path, to, kind, magic):
    path = samples / "notice-first-choice-2.pfs"
    output = pfsfilter.convert(path, to=to)
    assert isinstance(output, kind)
    if magic is not None:
        assert output.startswith(magic)
        if to in ("odt", "epub"):   # written by the library itself, byte for byte pfsconv's
            subprocess.run([pfsconv, "-t", to, str(path), "-o", str(tmp_path / "out")], check=True)
            assert output == (tmp_path / "out").read_bytes()
    else:
        expected = subprocess.run([pfsconv, "-t", to, str(path)], capture_output=True, check=True).stdout
        assert output == expected.decode("utf-8")


# Choices that do nothing in a format, which pfsconv refuses too: the
# arguments as Python gives them, and as pfsconv's command line.
IDLE_CHOICES = [
    ({"to": "html", "width": 72}, ["-t", "html", "-w", "72"], "width=72"),
    ({"to": "md", "width": 40}, ["-t", "md", "-w", "40"], "width=40"),
    ({"to": "odt", "width": 72}, ["-t", "odt", "-w", "72"], "width=72"),
    ({"to": "json", "headers": False}, ["-t", "json", "--no-headers"], "headers=False"),
    ({"to": "jsonl", "commands": False}, ["-t", "jsonl", "--no-commands"], "commands=False"),
]


@pytest.mark.parametrize("options,args,named", IDLE_CHOICES, ids=[c[2] + " " + c[0]["to"] for c in IDLE_CHOICES])
def test_choices_that_do_nothing_are_refused_as_pfsconv_refuses_them(samples, pfsconv, options, args, named):
    path = samples / "letter-write-a.pfs"
    status, _ = pfsconv_says(pfsconv, *args, str(path))
    assert status == 2
    with pytest.raises(ValueError) as raised:
        pfsfilter.convert(path, **options)
    assert isinstance(raised.value, pfsfilter.UsageError)
    assert str(raised.value).startswith(named), str(raised.value)
    assert "-w" not in str(raised.value) and "--" not in str(raised.value)


# A NUL ends a C string: each string the library takes with one in it is
# refused, instead of being taken for its part before the NUL.
NUL_CALLS = [
    ("path", lambda p: pfsfilter.convert(str(p) + "\x00.txt"), "the path"),
    ("identify's path", lambda p: pfsfilter.identify(pathlib.Path(str(p) + "\x00")), "the path"),
    ("encoding", lambda p: pfsfilter.convert(p, encoding="cp437\x00garbage"), "encoding=cp437\\x00garbage"),
    ("to", lambda p: pfsfilter.convert(p, to="md\x00garbage"), "to=md\\x00garbage"),
    ("format name", lambda p: pfsfilter.format_name("md\x00garbage"), "to=md\\x00garbage"),
    ("name", lambda p: pfsfilter.convert(p.read_bytes(), name="a\x00b"), "name=a\\x00b"),
    ("module", lambda p: pfsfilter.read(p, module=str(p) + "\x00x"), "module="),
    ("read's encoding", lambda p: pfsfilter.read(p, encoding="cp850\x00"), "encoding=cp850\\x00"),
]


@pytest.mark.parametrize("what,call,named", NUL_CALLS, ids=[c[0] for c in NUL_CALLS])
def test_strings_holding_a_nul_are_refused(samples, what, call, named):
    with pytest.raises(ValueError) as raised:
        call(samples / "letter-write-a.pfs")
    assert str(raised.value).startswith(named), str(raised.value)
    assert "NUL" in str(raised.value)


@pytest.mark.parametrize("call", [pfsfilter.convert, pfsfilter.read], ids=["convert", "read"])
def test_ctrl_c_stops_a_conversion_and_leaves_nothing(samples, tmp_path, monkeypatch, call):
    # The document never ends by itself: a letter whose body goes on in a
    # pipe for far longer than any conversion reads in the moment Ctrl-C
    # takes to be seen.  Ctrl-C comes once the conversion has opened the
    # pipe and read the letter; then only a conversion that stopped ends
    # the feed (with a broken pipe) before all of it is written.
    letter = (samples / "letter-write-a.pfs").read_bytes()
    assert letter.endswith(b"\x0e")
    more = b"And the letter goes on, one more line of it.\r" * 2000
    endless = 256 << 20
    fifo = tmp_path / "endless.doc"
    os.mkfifo(fifo)
    spool = tmp_path / "spool"
    spool.mkdir()
    monkeypatch.setenv("TMPDIR", str(spool))
    fed = {"bytes": 0, "broken": False}

    def feed():
        with open(fifo, "wb") as pipe:   # opens once the conversion opened its end
            try:
                pipe.write(letter[:-1])
                pipe.flush()
                os.kill(os.getpid(), signal.SIGINT)
                while fed["bytes"] < endless:
                    pipe.write(more)
                    fed["bytes"] += len(more)
                pipe.close()
            except BrokenPipeError:
                fed["broken"] = True

    feeder = threading.Thread(target=feed)
    feeder.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            call(fifo)
    finally:
        feeder.join()
    assert fed["broken"], f"the conversion read all {fed['bytes']} bytes before it stopped"
    assert list(spool.iterdir()) == []


def test_the_model_reads_as_the_lists_and_dicts_it_stands_for(samples):
    doc = pfsfilter.read(samples / "letter-write-a.pfs")
    body = doc["paragraphs"]
    assert isinstance(body, pfsfilter.Paragraphs) and len(body) > 3
    assert body[-1] == body[len(body) - 1] and body[1:3] == [body[1], body[2]]
    with pytest.raises(IndexError):
        body[len(body)]
    first = body[0]
    assert isinstance(first, pfsfilter.Paragraph) and set(first) == {
        "align", "left_indent", "right_indent", "first_line_indent", "line_spacing", "left_margin",
        "right_margin", "tabs", "runs"}
    run = next(r for p in body for r in p["runs"] if r["text"] == "twelve desk lamps")
    assert dict(run) == {"kind": "text", "text": "twelve desk lamps", "attributes": ["bold"], "size": 24}
    assert run.get("colour") is None and "kind" in run
    with pytest.raises(KeyError):
        run["colour"]
    assert body != [] and list(body) == body and [dict(p) for p in body] == body
    # The model outlives the document dict that handed it out.
    del doc
    assert run["text"] == "twelve desk lamps" and len(first["runs"]) == len(list(first["runs"]))
