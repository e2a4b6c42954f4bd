#!/usr/bin/env python3
"""Checks that the module's dynamic symbol table defines exactly the entry
points of its binary interface, and that the linker's export list names the
same ones.

usage: check_exports.py <libpfsfilter.so> <exports.map>
"""
import re
import subprocess
import sys

# The module's exports, with C linkage and plain names.
EXPECTED = {
    "VwGetRtns", "VwGetInfo", "VwAllocProc", "VwFreeProc", "VwLocalUp",
    "VwLocalDown", "VwSetSoRtn", "VwSetUser", "VwGetData", "VwSetData",
    "VwStreamOpen", "VwStreamSection", "VwStreamRead", "VwStreamTell",
    "VwStreamSeek", "VwStreamClose", "VwStreamReadRecord", "VwDoSpecial",
    "VwGetSectionData", "VwSetSectionData", "VwModuleEntry",
}


def defined_dynamic_symbols(module):
    try:
        out = subprocess.run(["nm", "-D", "--defined-only", module], check=True,
                             capture_output=True, text=True).stdout
    except FileNotFoundError:
        sys.exit("check_exports: nm is not installed; install binutils (tools/deps.sh)")
    except subprocess.CalledProcessError as e:
        sys.exit(f"check_exports: nm could not read {module}: {e.stderr.strip()}")
    names = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 2:
            names[fields[-1]] = fields[-2]
    return names


def map_globals(path):
    try:
        text = open(path, encoding="utf-8").read()
    except OSError as e:
        sys.exit(f"check_exports: cannot read the export list {path}: {e}")
    m = re.search(r"global:(.*?)local:", text, re.S)
    if not m:
        sys.exit(f"check_exports: {path} has no 'global: ... local:' section")
    return {n for n in re.split(r"[\s;]+", m.group(1)) if n}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    module, export_map = sys.argv[1], sys.argv[2]
    ok = True
    symbols = defined_dynamic_symbols(module)
    for name in sorted(EXPECTED - symbols.keys()):
        print(f"missing from {module}: {name}")
        ok = False
    for name in sorted(symbols.keys() - EXPECTED):
        print(f"exported by {module} but not part of the interface: {name} ({symbols[name]})")
        ok = False
    for name in sorted(EXPECTED & symbols.keys()):
        if symbols[name] != "T":
            print(f"{name} is of kind {symbols[name]}, not a function in the text section")
            ok = False
    listed = map_globals(export_map)
    for name in sorted(listed ^ EXPECTED):
        where = "listed in" if name in listed else "missing from"
        print(f"{name} {where} {export_map}")
        ok = False
    if ok:
        print(f"{len(EXPECTED)} exports, as the interface lists them")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
