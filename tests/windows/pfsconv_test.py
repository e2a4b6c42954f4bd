#!/usr/bin/env python3
"""pfsconv.exe under Wine against Linux.

usage: pfsconv_test.py codepages LINUX_TABLE WIN_TABLE
       pfsconv_test.py pfsconv SAMPLES GOLDEN LINUX_PFSCONV WIN_PFSCONV

codepages: every byte of every DOS code page, decoded by the Windows build
(the system's tables) and by the Linux build (iconv), must give the same
UTF-8, and both must offer the same code pages.
pfsconv: every sample in every format, to a file and to standard output,
is byte for byte the golden output; --identify and --identify --json say
what Linux pfsconv says; names outside ASCII go in and out (--info
too); Windows paths are shown in messages as they were given, and a
folder is called one; -t odt and
-r answer in one line with exit status 2; an output over the input, named or
through standard input, is refused.
(the Windows programs run under wine, with the caller's WINEPREFIX)
"""
import os
import shutil
import subprocess
import sys
import tempfile

import wine
from wine import windows_path

FORMATS = ["txt", "md", "html", "jsonl"]
failures = []


def run(command, cwd=None, wine=False):
    if wine:
        return globals()["wine"].run(command, cwd)
    return subprocess.run(command, cwd=cwd, capture_output=True)


def expect(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


def codepages(linux_table, win_table):
    linux = run([linux_table])
    windows = run([win_table], wine=True)
    expect(linux.returncode == 0 and windows.returncode == 0,
           f"the tables could not be written: {linux.stderr!r} {windows.stderr!r}")
    pages = sorted({line.split()[0] for line in linux.stdout.decode().splitlines()})
    expect(len(pages) > 0, "Linux decodes no code page")
    a, b = linux.stdout.splitlines(), windows.stdout.splitlines()
    for x, y in zip(a, b):
        if x != y:
            expect(False, f"code page tables differ: Linux {x.decode()!r}, Windows {y.decode()!r}")
            break
    expect(len(a) == len(b), f"Linux decodes {len(a)} bytes, Windows {len(b)}")
    print(f"{len(pages)} code pages, {len(a)} bytes compared: {' '.join(pages)}")


def converts_like_linux(samples, golden, linux_pfsconv, win_pfsconv, work):
    names = sorted(n for n in os.listdir(samples) if n.endswith(".pfs"))
    expect(len(names) == 7, f"{len(names)} samples, not 7")
    for name in names:
        base = name[:-4]
        for ext in FORMATS:
            want = open(os.path.join(golden, f"{base}.{ext}"), "rb").read()
            out = os.path.join(work, f"{base}.{ext}")
            r = run([win_pfsconv, windows_path(os.path.join(samples, name)), "-o", windows_path(out)],
                    wine=True)
            expect(r.returncode == 0 and r.stderr == b"", f"{name} -o .{ext}: exit {r.returncode} {r.stderr!r}")
            expect(os.path.exists(out) and open(out, "rb").read() == want,
                   f"{name} to .{ext} differs from tests/golden/{base}.{ext}")
            r = run([win_pfsconv, "-t", ext, name], cwd=samples, wine=True)
            expect(r.returncode == 0 and r.stdout == want,
                   f"{name} -t {ext} on standard output differs from tests/golden/{base}.{ext}")
    for flags in (["--identify"], ["--identify", "--json"]):
        linux = run([linux_pfsconv] + flags + names, cwd=samples)
        windows = run([win_pfsconv] + flags + names, cwd=samples, wine=True)
        expect(linux.stdout == windows.stdout and windows.returncode == linux.returncode == 0,
               f"{' '.join(flags)}: Windows wrote {windows.stdout!r}, Linux {linux.stdout!r}")
    print(f"{len(names)} samples in {len(FORMATS)} formats, --identify and --identify --json compared")


def names_outside_ascii(samples, golden, linux_pfsconv, win_pfsconv, work):
    name = "Brief-äöü-€-日本.pfs"
    shutil.copy(os.path.join(samples, "letter-write-a.pfs"), os.path.join(work, name))
    out = "Ausgabe-ß-é.txt"
    r = run([win_pfsconv, name, "-o", out], cwd=work, wine=True)
    expect(r.returncode == 0, f"{name} -o {out}: exit {r.returncode} {r.stderr!r}")
    expect(os.path.exists(os.path.join(work, out)) and
           open(os.path.join(work, out), "rb").read() ==
           open(os.path.join(golden, "letter-write-a.txt"), "rb").read(),
           f"{out} is missing or differs from the golden text")
    for flags in (["--identify"], ["--identify", "--json"], ["--info"], ["-t", "jsonl"]):
        linux = run([linux_pfsconv] + flags + [name], cwd=work)
        windows = run([win_pfsconv] + flags + [name], cwd=work, wine=True)
        expect(linux.stdout == windows.stdout and linux.returncode == windows.returncode == 0,
               f"{' '.join(flags)} {name}: Windows wrote {windows.stdout[:200]!r}, Linux {linux.stdout[:200]!r}")
    missing = "Fehlt-ü.pfs"
    r = run([win_pfsconv, missing], cwd=work, wine=True)
    expect(r.returncode == 3 and missing.encode() in r.stderr,
           f"a missing {missing}: exit {r.returncode}, {r.stderr!r}")
    print("names outside ASCII in and out")


def paths_as_given(samples, win_pfsconv, work):
    """A Windows path comes back in messages and --identify lines exactly as
    it was typed, so that it can be pasted again; a folder is said to be one,
    with advice that works in pfsconv.exe, which has no batch."""
    sample = windows_path(os.path.join(samples, "letter-write-a.pfs"))
    missing = windows_path(os.path.join(work, "Fehlt", "LETTER.DOC"))
    folder = windows_path(work)
    cases = (  # arguments, exit status, what standard output holds, what standard error holds
        (["--identify", sample], 0, sample + "\tdocument\t", ""),
        (["--identify", missing], 3, missing + "\tinput-error\t", "cannot open " + missing + ": no such file"),
        ([missing], 3, "", "cannot open " + missing + ": no such file"),
        (["--identify", folder], 3, folder + "\tfolder\t", ""),
        ([folder], 3, "", folder + " is a folder, not a document; give a document file (pfsconv.exe converts one"),
        (["Brief-ü"], 3, "", "Brief-ü is a folder, not a document"),
    )
    os.makedirs(os.path.join(work, "Brief-ü"), exist_ok=True)
    for args, status, out, err in cases:
        r = run([win_pfsconv] + args, cwd=work, wine=True)
        stdout, stderr = r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")
        expect(r.returncode == status and out in stdout and err in stderr and "\\\\" not in stdout + stderr,
               f"pfsconv.exe {' '.join(args)}: exit {r.returncode}, wrote {stdout!r}, said {stderr!r}")
    print("Windows paths shown as given; a folder said to be one")


def refusals(samples, win_pfsconv, work):
    # This build reads no disk images: asked for one, it says so.
    with open(os.path.join(work, "floppy.img"), "wb") as f:
        f.write(bytes(1474560))
    image = windows_path(os.path.join(work, "floppy.img"))
    for args, what in ((["-t", "odt", "letter-write-a.pfs"], "ODT"),
                       (["letter-write-a.pfs", "-o", windows_path(os.path.join(work, "x.fodt"))], "ODT"),
                       (["-r", "."], "batch mode"),
                       (["-r", image, "--output-dir", "out"], image + ": this build reads no disk images"),
                       (["--identify", "-r", image], image + ": this build reads no disk images"),
                       (["-r", ".", "--images", "--output-dir", "out"], "this build reads no disk images")):
        r = run([win_pfsconv] + args, cwd=samples, wine=True)
        lines = r.stderr.decode().splitlines()
        expect(r.returncode == 2 and len(lines) == 1 and what in lines[0],
               f"pfsconv.exe {' '.join(args)}: exit {r.returncode}, {r.stderr!r}")
    print("-t odt, .fodt, -r and disk images refused in one line")


def output_over_input(samples, win_pfsconv, work):
    """The output is refused when it is the input, named or read through
    standard input, and the document is left as it was."""
    shutil.copy(os.path.join(samples, "letter-write-a.pfs"), os.path.join(work, "b.pfs"))
    original = open(os.path.join(work, "b.pfs"), "rb").read()
    for input_name in ("b.pfs", "-"):
        with open(os.path.join(work, "b.pfs"), "rb") as stdin:
            r = wine.run([win_pfsconv, "-t", "txt", input_name, "-o", "b.pfs"], work, stdin)
        expect(r.returncode == 3 and b"the input document itself" in r.stderr,
               f"pfsconv.exe {input_name} -o b.pfs: exit {r.returncode}, {r.stderr!r}")
        expect(open(os.path.join(work, "b.pfs"), "rb").read() == original,
               f"pfsconv.exe {input_name} -o b.pfs replaced the input")
    print("an output over the input refused, named and through standard input")


def main():
    wine.keep_server()
    if len(sys.argv) == 4 and sys.argv[1] == "codepages":
        codepages(*sys.argv[2:])
    elif len(sys.argv) == 6 and sys.argv[1] == "pfsconv":
        samples, golden, linux_pfsconv, win_pfsconv = sys.argv[2:]
        work = tempfile.mkdtemp(prefix="pfsconv-wine-")
        try:
            converts_like_linux(samples, golden, linux_pfsconv, win_pfsconv, work)
            names_outside_ascii(samples, golden, linux_pfsconv, win_pfsconv, work)
            paths_as_given(samples, win_pfsconv, work)
            refusals(samples, win_pfsconv, work)
            output_over_input(samples, win_pfsconv, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    else:
        sys.exit(__doc__)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
