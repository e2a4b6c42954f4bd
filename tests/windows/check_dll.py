#!/usr/bin/env python3
"""Checks the boundary of a Windows program or DLL with objdump -p: a DLL
exports exactly the entry points of the module's interface, undecorated,
and every file imports only system DLLs (KERNEL32 and the C runtime), so
that it runs on its own beside any host.  With --no-debug, objdump -h
shows that the file carries no debugging sections, only a link
(.gnu_debuglink) to FILE.debug beside it, which holds them.

usage: check_dll.py OBJDUMP FILE [--exports] [--no-debug] [--allow DLL ...]
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "module", "filter"))
from check_exports import EXPECTED  # noqa: E402  the interface's 21 names

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}


def sections(objdump, path):
    """The names of the sections of path, by objdump -h."""
    try:
        out = subprocess.run([objdump, "-h", path], check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"check_dll: {objdump} -h {path} failed ({e}); install binutils-mingw-w64")
    return re.findall(r"^\s*\d+\s+(\S+)", out, re.M)


def debugging_apart(objdump, path):
    """Problems, if any, with the debugging information of path: it is to
    be in path.debug, not in the file that ships."""
    problems = []
    debugging = [name for name in sections(objdump, path) if name.startswith(".debug")]
    if debugging:
        problems.append(f"{path} carries debugging sections ({', '.join(debugging)}); link it with the "
                        f"build's toolchain (cmake/MinGW.cmake), which moves them into "
                        f"{os.path.basename(path)}.debug")
    if ".gnu_debuglink" not in sections(objdump, path):
        problems.append(f"{path} has no link to its debugging information (.gnu_debuglink)")
    separate = path + ".debug"
    if not os.path.exists(separate) or ".debug_info" not in sections(objdump, separate):
        problems.append(f"{separate}, the debugging information of {path}, is missing or holds none")
    return problems


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    objdump, path = args[0], args[1]
    want_exports = "--exports" in args
    want_no_debug = "--no-debug" in args
    allowed = set(SYSTEM_DLLS)
    if "--allow" in args:
        allowed |= {a.lower() for a in args[args.index("--allow") + 1:]}
    try:
        out = subprocess.run([objdump, "-p", path], check=True, capture_output=True,
                             text=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"check_dll: {objdump} -p {path} failed ({e}); install binutils-mingw-w64")
    ok = True
    imports = {m.lower() for m in re.findall(r"DLL Name: (\S+)", out)}
    for name in sorted(imports - allowed):
        print(f"{path} imports {name}, which is not a system DLL")
        ok = False
    if want_exports:
        table = out.split("[Ordinal/Name Pointer] Table", 1)
        exports = set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)\s*$", table[1], re.M)) if len(table) == 2 else set()
        for name in sorted(EXPECTED - exports):
            print(f"{path} does not export {name}")
            ok = False
        for name in sorted(exports - EXPECTED):
            print(f"{path} exports {name}, which is not part of the interface")
            ok = False
    if want_no_debug:
        for problem in debugging_apart(objdump, path):
            print(problem)
            ok = False
    if ok:
        print(f"{path}: imports {', '.join(sorted(imports))}"
              + (f"; exports the {len(EXPECTED)} entry points" if want_exports else "")
              + (f"; no debugging sections, {os.path.getsize(path)} bytes" if want_no_debug else ""))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
