#!/usr/bin/env python3
"""Checks the boundary of a Windows program or DLL with objdump -p: a DLL
exports exactly the entry points of the module's interface, undecorated,
and every file imports only system DLLs (KERNEL32 and the C runtime), so
that it runs on its own beside any host.

usage: check_dll.py OBJDUMP FILE [--exports] [--allow DLL ...]
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "module", "filter"))
from check_exports import EXPECTED  # noqa: E402  the interface's 21 names

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    objdump, path = args[0], args[1]
    want_exports = "--exports" in args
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
    if ok:
        print(f"{path}: imports {', '.join(sorted(imports))}"
              + (f"; exports the {len(EXPECTED)} entry points" if want_exports else ""))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
