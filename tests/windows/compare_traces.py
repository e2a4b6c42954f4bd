#!/usr/bin/env python3
"""Drives the Linux module and a Windows DLL over the same generated
documents with the same tracing host and compares what each did, byte for
byte: the callbacks with their arguments, the host-file calls, the read
positions and the SaveArea bytes, never stopping, stopping at every break
and restoring snapshots.  Then restores on Windows each SaveArea taken on
Linux and compares the read that follows with Linux's.

usage: compare_traces.py TRACE_DOCUMENTS LINUX_HOST LINUX_MODULE WIN_HOST WIN_DLL
(the Windows programs run under wine, with the caller's WINEPREFIX)
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

import wine
from wine import windows_path

TYPE_ID = "1012"


def run(command, cwd, what):
    result = subprocess.run(command, cwd=cwd, capture_output=True, env=wine.ENV)
    if result.returncode != 0:
        sys.exit(f"compare_traces: {what} failed (exit status {result.returncode}): "
                 f"{' '.join(command)}\n{result.stderr.decode(errors='replace')}")
    return result.stdout


def first_difference(a, b, a_name, b_name):
    a_lines, b_lines = a.split(b"\n"), b.split(b"\n")
    document = b"?"
    for n, (x, y) in enumerate(zip(a_lines, b_lines)):
        if x.startswith(b"document "):
            document = x
        if x != y:
            return (f"line {n + 1} ({document.decode(errors='replace')}):\n"
                    f"  {a_name}: {x.decode(errors='replace')[:200]}\n"
                    f"  {b_name}: {y.decode(errors='replace')[:200]}")
    return f"{a_name} has {len(a_lines)} lines, {b_name} {len(b_lines)}"


def compare(a, b, a_name, b_name, what):
    if a == b:
        print(f"{what}: {len(a)} bytes, the same")
        return True
    print(f"{what} differ, first at {first_difference(a, b, a_name, b_name)}")
    return False


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    make_documents, linux_host, linux_module, win_host, win_dll = sys.argv[1:]
    wine.keep_server()
    work = tempfile.mkdtemp(prefix="pfs-traces-")
    try:
        linux_dir, win_dir = os.path.join(work, "linux"), os.path.join(work, "windows")
        os.mkdir(linux_dir)
        run([make_documents, linux_dir], work, "writing the documents")
        documents = sorted(os.path.basename(p) for p in glob.glob(os.path.join(linux_dir, "*.doc")))
        if not documents:
            sys.exit(f"compare_traces: {make_documents} wrote no documents")
        shutil.copytree(linux_dir, win_dir)

        linux = run([linux_host, "trace", linux_module, TYPE_ID, "."] + documents,
                    linux_dir, "the Linux trace")
        windows = run(["wine", win_host, "trace", windows_path(win_dll), TYPE_ID, "."] + documents,
                      win_dir, "the Windows trace")
        ok = compare(linux, windows, "Linux", "Windows",
                     f"traces of {len(documents)} documents")

        saves = sorted((p for p in os.listdir(linux_dir) if p.endswith(".save")),
                       key=lambda p: (p.rsplit(".", 2)[0], int(p.rsplit(".", 2)[1])))
        if not saves:
            sys.exit("compare_traces: the Linux trace left no SaveArea files")
        linux_restore = run([linux_host, "restore", linux_module, TYPE_ID] + saves,
                            linux_dir, "restoring on Linux")
        win_restore = run(["wine", win_host, "restore", windows_path(win_dll), TYPE_ID] + saves,
                          linux_dir, "restoring Linux's SaveAreas on Windows")
        ok = compare(linux_restore, win_restore, "Linux", "Windows",
                     f"reads after restoring {len(saves)} Linux SaveAreas") and ok
        return 0 if ok else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
