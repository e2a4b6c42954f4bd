#!/usr/bin/python3
"""Converts an archive of documents on a Dask cluster with the pfsfilter
package, writing the outputs mirrored under an output folder and a report
with one JSON Lines record per input, like `pfsconv --output-dir --report`.

    find archive -type f | python3 dask_convert.py --files-from - \\
        --output-dir converted --to odt --report report.jsonl [--workers 8] [--timeout 5]
    ... --scheduler tcp://scheduler:8786     # an existing cluster

The outputs' names are decided once, here, before any document is handed
out, in the way pfsconv's batch decides them (the input's extension
replaced by the format's; of two inputs that differ only in their
extension the second keeps it), so no two tasks ever write one file, and
so are the outputs that exist already, which are left as they are unless
--force.  Each output is written beside its final name and renamed into
place only when complete.  The workers
read the inputs and write the outputs themselves: on a cluster of several
machines, the archive and the output folder are shared (NFS, for example)
under the same paths.

Each document is converted in a process of its own, started by the worker,
so that a document that takes longer than --timeout (5 s, as pfsconv's
batch) is stopped with its process and the worker goes on with the next.
"""

import argparse
import hashlib
import json
import os
import signal
import stat
import subprocess
import sys
import tempfile
import time
import uuid

import dask.bag
import distributed

import pfsfilter

TOOL = "pfsfilter"
TIMEOUT = 5.0   # seconds a document may take, as pfsconv's batch --timeout

# What the process that converts one document runs: the document's bytes
# on standard input; on standard output one JSON line (the status, and the
# message, or the warnings and what the format lost), then the output.
CONVERTER = """
import json, sys
import pfsfilter
to, name = sys.argv[1], sys.argv[2]
try:
    result = pfsfilter.conversion(sys.stdin.buffer.read(), to, name=name)
except pfsfilter.NotADocumentError as e:
    answer, out = {"status": "not-a-document", "message": str(e)}, b""
except pfsfilter.Error as e:
    # The bytes were read by the worker: what fails is the module.
    answer, out = {"status": "module-error", "message": str(e)}, b""
else:
    answer = {"status": "converted", "warnings": result.warnings, "lost": result.lost}
    out = result.output if isinstance(result.output, bytes) else result.output.encode("utf-8")
sys.stdout.buffer.write(json.dumps(answer).encode() + b"\\n" + out)
"""
FAULTS = {signal.SIGSEGV, signal.SIGBUS, signal.SIGILL, signal.SIGFPE, signal.SIGABRT, signal.SIGTRAP, signal.SIGSYS}


def mirrored(path):
    """The input's place below the output folder: its path without the root,
    "." and ".." components, as pfsconv's batch mirrors listed paths."""
    return [part for part in path.split("/") if part not in ("", ".", "..")]


def output_name(name, extension):
    dot = name.rfind(".")
    return (name[:dot] if dot > 0 else name) + extension


def plan(paths, output_dir, to, force=False):
    """For every input, in order: (input as named, its absolute path, output
    as named or None, its absolute path, why there is none, whether it is
    to be left as it is).  The workers use the absolute paths, the report
    the names.  Which outputs exist is settled here, before the run: a
    document tried again after its worker died finds the output it wrote
    itself, which is this run's to replace."""
    extension = pfsfilter.format_extension(to)
    here = os.getcwd()
    claimed = set()
    items = []
    for path in paths:
        parts = mirrored(path)
        if not parts:
            items.append((path, os.path.join(here, path), None, None, False,
                          f"the name {pfsfilter.printable_name(path)} leaves no file name for its output; "
                          "name the file itself"))
            continue
        folder = "/".join(parts[:-1])
        rel = os.path.join(folder, output_name(parts[-1], extension))
        if rel in claimed:
            rel = os.path.join(folder, parts[-1] + extension)   # two inputs that differ only in their extension
        if rel in claimed:
            items.append((path, os.path.join(here, path), None, None, False,
                          f"the output {pfsfilter.printable_name(os.path.join(output_dir, rel))} of "
                          f"{pfsfilter.printable_name(path)} is also the output of an earlier input; "
                          "rename one of them"))
            continue
        claimed.add(rel)
        output = os.path.join(output_dir, rel)
        target = os.path.join(here, output)
        items.append((path, os.path.join(here, path), output, target, not force and os.path.lexists(target), None))
    return items


def exact(key, name):
    """A name for the report as pfsconv writes it: as it is, and, when it is
    no UTF-8, with U+FFFD for the bad bytes and the name's bytes in hex."""
    raw = os.fsencode(name)
    try:
        return {key: raw.decode("utf-8")}
    except UnicodeDecodeError:
        return {key: raw.decode("utf-8", "replace"), key + "Hex": raw.hex()}


def record(path, status="input-error", size=0, sha256=None, kind=None, typeId=None, message=None, warnings=(),
           output=None, outputSha256=None, format=None, lost=(), seconds=0.0):
    """A report record in the fields and order of pfsconv's report."""
    r = exact("path", path)
    r.update(size=size, sha256=sha256, kind=kind, typeId=typeId, status=status, message=message,
             warnings=list(warnings))
    r.update(exact("output", output) if output is not None else {"output": None})
    r.update(outputSha256=outputSha256, format=format, lost=list(lost), seconds=seconds, tool=TOOL,
             toolVersion=pfsfilter.__version__)
    return r


def write_whole(path, data):
    """Writes data as path: beside it first, then renamed into place, so that
    the file appears only when complete."""
    folder = os.path.dirname(path) or "."
    os.makedirs(folder, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=folder, prefix="." + os.path.basename(path) + ".", suffix=".part")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(tmp, 0o666 & ~umask)
        os.replace(tmp, path)
    finally:
        if os.path.lexists(tmp):
            os.unlink(tmp)


def convert_apart(data, to, path, time_limit):
    """Converts data in a process of its own, stopped after time_limit
    seconds (None or 0: no limit); answers (the answer's fields, the
    output).  A document that hangs or crashes costs that process only."""
    shown = pfsfilter.printable_name(path)
    package = os.path.dirname(os.path.dirname(os.path.abspath(pfsfilter.__file__)))
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(filter(None, [package, os.environ.get("PYTHONPATH")])))
    try:
        run = subprocess.run([sys.executable, "-c", CONVERTER, to, os.fsencode(path)], input=data,
                             capture_output=True, env=env, timeout=time_limit or None)
    except subprocess.TimeoutExpired:   # the process was killed
        return {"status": "timeout", "message": f"converting {shown} took longer than {time_limit:g} s and was "
                "stopped; the document may be damaged, or give a larger --timeout"}, b""
    line, _, out = run.stdout.partition(b"\n")
    if run.returncode == 0 and line:
        return json.loads(line), out
    if run.returncode < 0 and -run.returncode not in FAULTS:
        return {"status": "killed", "message": f"the conversion of {shown} was killed "
                f"({signal.strsignal(-run.returncode)}) from outside, or by the system for want of memory; "
                "convert it again"}, b""
    if run.returncode < 0:
        return {"status": "crashed", "message": f"the conversion of {shown} died "
                f"({signal.strsignal(-run.returncode)}); the document is probably damaged — please report it "
                "with the file"}, b""
    why = (run.stderr.decode(errors="replace").strip().splitlines() or ["no message"])[-1]
    return {"status": "crashed", "message": f"the conversion of {shown} ended without an answer (exit status "
            f"{run.returncode}: {why}); please report it with the file"}, b""


def convert_one(item, to, run=None, time_limit=TIMEOUT):
    """Converts one input on a worker; answers its report record.  run is a
    token of the run: Dask names a task by its arguments, and would answer
    a second run over the same list from the first one's results while it
    still holds them."""
    path, source, output, target, keep, refusal = item
    shown = pfsfilter.printable_name(path)   # in messages
    started = time.monotonic()
    fmt = pfsfilter.format_name(to)

    def done(**fields):
        return record(path, format=fmt, seconds=round(time.monotonic() - started, 6), **fields)

    def exists(facts):
        return done(status="output-exists", output=output, message=f"{pfsfilter.printable_name(output)} exists and "
                    "was left as it is; give --force to overwrite it", **facts)

    try:
        st = os.lstat(source)
    except OSError as e:
        return done(message=f"cannot open {shown}: {e.strerror}; check the name and its permissions")
    if not stat.S_ISREG(st.st_mode):
        what = "is a symbolic link, which is not followed; name its target" if stat.S_ISLNK(st.st_mode) \
            else "is not a regular file; it was skipped"
        return done(status="not-a-file", message=f"{shown} {what}")
    try:
        with open(source, "rb") as f:
            data = f.read()
    except OSError as e:
        return done(size=st.st_size, message=f"cannot read {shown}: {e.strerror}; check the file and the disk")
    facts = {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
    if refusal:
        return done(status="output-error", message=refusal, **facts)
    kind = pfsfilter.identify(data, name=path)
    if kind is not None:
        facts.update(kind=kind[0], typeId=kind[1])
        if keep:
            return exists(facts)
    answer, out = convert_apart(data, to, path, time_limit)
    if answer["status"] != "converted":
        return done(status=answer["status"], message=answer["message"], **facts)
    try:
        write_whole(target, out)
    except OSError as e:
        return done(status="output-error", message=f"cannot write {pfsfilter.printable_name(output)}: {e.strerror}; "
                    "check the output folder and the disk", **facts)
    return done(status="converted", warnings=answer["warnings"], lost=answer["lost"], output=output,
                outputSha256=hashlib.sha256(out).hexdigest(), **facts)


def crashed(item, to):
    return record(item[0], format=pfsfilter.format_name(to), status="crashed",
                  message=f"the worker converting {pfsfilter.printable_name(item[0])} died (killed, out of memory or "
                          "crashed) every time it was tried; the document was left out")


def convert_archive(client, paths, output_dir, to="text", force=False, partition_size=None, time_limit=TIMEOUT):
    """Converts every path on the cluster behind client, each document in
    at most time_limit seconds (None or 0: no limit); answers the report's
    records in the order of paths.  A partition whose worker died is tried
    again one document at a time, so that a document that kills its worker
    costs its own record only."""
    items = plan(paths, output_dir, to, force)
    size = partition_size or max(1, -(-len(items) // 64))   # about 64 partitions
    bag = dask.bag.from_sequence(items, partition_size=size)
    parts = client.compute(bag.map(convert_one, to, run=uuid.uuid4().hex, time_limit=time_limit).to_delayed())
    records = []
    for i, future in enumerate(parts):
        try:
            records += future.result()
        except distributed.scheduler.KilledWorker:
            for item in items[i * size:(i + 1) * size]:   # from_sequence's partitions, in order
                single = client.submit(convert_one, item, to, time_limit=time_limit, pure=False)
                try:
                    records.append(single.result())
                except distributed.scheduler.KilledWorker:
                    records.append(crashed(item, to))
    return records


def write_report(path, records):
    """The report as JSON Lines, beside its final name first."""
    text = "".join(json.dumps(r, ensure_ascii=False, separators=(",", ":")) + "\n" for r in records)
    write_whole(path, text.encode("utf-8"))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--files-from", required=True, help="the list of inputs, one a line (- = standard input)")
    parser.add_argument("--output-dir", required=True)
    parser.add_argument("--to", default="text", help="any format pfsconv -t takes")
    parser.add_argument("--report", required=True)
    parser.add_argument("--force", action="store_true", help="replace existing outputs")
    parser.add_argument("--timeout", type=float, default=TIMEOUT,
                        help="seconds a document may take before it is stopped (0: no limit)")
    parser.add_argument("--workers", type=int, default=os.cpu_count(), help="worker processes of a local cluster")
    parser.add_argument("--scheduler", help="the address of an existing cluster's scheduler")
    args = parser.parse_args(argv)
    try:
        pfsfilter.format_name(args.to)
    except pfsfilter.UsageError as e:
        parser.error(str(e))
    listing = sys.stdin if args.files_from == "-" else open(args.files_from, encoding="utf-8", errors="surrogateescape")
    with listing:
        paths = [line.rstrip("\n") for line in listing if line.rstrip("\n")]

    if args.scheduler:
        client = distributed.Client(args.scheduler)
    else:
        cluster = distributed.LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                                           dashboard_address=None)
        client = distributed.Client(cluster)
    with client:
        records = convert_archive(client, paths, args.output_dir, args.to, args.force, time_limit=args.timeout)
    write_report(args.report, records)
    failed = sum(r["status"] not in ("converted", "not-a-document", "not-a-file", "output-exists") for r in records)
    converted = sum(r["status"] == "converted" for r in records)
    print(f"dask_convert: {converted} of {len(records)} converted, {failed} failed; report in {args.report}",
          file=sys.stderr)
    return 3 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
