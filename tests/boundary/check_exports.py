#!/usr/bin/env python3
"""Checks that libpfshost's dynamic symbol table defines exactly its
interface: the symbols listed in exports.txt (the C interface's pfshost_*
functions and the C++ interface, demangled and with the C++ library's long
type names shortened), and that the list and the installed headers agree:
every function a header marks PFSHOST_API is exported, every exported name
is declared in a header.

usage: check_exports.py <libpfshost.so> <exports.txt> <installed header folder>...

After a deliberate change of the interface, --print writes the list as the
library has it (review it before replacing exports.txt):
  check_exports.py --print build/lib/libpfshost.so
The list is of this platform, Linux on x86-64 (std::uint64_t is unsigned
long).
"""
import glob
import os
import re
import subprocess
import sys

# The C++ library's spelling of the types the interface takes, shortened.
SHORTER = [
    ("std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "std::string"),
    ("std::basic_string_view<char, std::char_traits<char> >", "std::string_view"),
    ("std::basic_ostream<char, std::char_traits<char> >", "std::ostream"),
    ("std::span<unsigned char const, 18446744073709551615ul>", "std::span<unsigned char const>"),
]


def exported(library):
    """The defined dynamic symbols of library: {shortened demangled name: kind}."""
    try:
        out = subprocess.run(["nm", "-D", "--defined-only", "-C", library], check=True,
                             capture_output=True, text=True).stdout
    except FileNotFoundError:
        sys.exit("check_exports: nm is not installed; install binutils (tools/deps.sh)")
    except subprocess.CalledProcessError as e:
        sys.exit(f"check_exports: nm could not read {library}: {e.stderr.strip()}")
    symbols = {}
    for line in out.splitlines():
        m = re.match(r"^\S*\s+(\S)\s+(.*)$", line)
        if not m:
            continue
        name = m.group(2)
        for long, short in SHORTER:
            name = name.replace(long, short)
        # Constructors and destructors come in several variants (complete,
        # base, deleting) under one demangled name.
        symbols[name] = m.group(1)
    return symbols


def listed(path):
    try:
        lines = open(path, encoding="utf-8").read().splitlines()
    except OSError as e:
        sys.exit(f"check_exports: cannot read the list {path}: {e}")
    return {l for l in lines if l.strip() and not l.startswith("#")}


def this_platform(text):
    """The header's text without its preprocessor lines and without what
    stands for Windows only (#ifdef _WIN32 ... #endif)."""
    kept, depth = [], 0   # depth: inside a Windows block, how deep
    for line in text.splitlines():
        directive = line.strip()
        if depth:
            if re.match(r"#\s*if", directive):
                depth += 1
            elif re.match(r"#\s*endif", directive):
                depth -= 1
            continue
        if re.match(r"#\s*(ifdef\s+_WIN32|if\s+defined\s*\(?\s*_WIN32)", directive):
            depth = 1
            continue
        if not directive.startswith("#"):
            kept.append(line)
    return "\n".join(kept)


def declared(folders):
    """What the installed headers mark PFSHOST_API: function names and the
    classes exported whole."""
    functions, classes = set(), set()
    headers = [h for f in folders for h in sorted(glob.glob(os.path.join(f, "*.h")))]
    if not headers:
        sys.exit(f"check_exports: no headers in {' '.join(folders)}")
    for header in headers:
        text = open(header, encoding="utf-8").read()
        text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
        text = re.sub(r"//[^\n]*", " ", text)
        text = this_platform(text)
        classes.update(re.findall(r"\b(?:class|struct)\s+PFSHOST_API\s+(\w+)", text))
        for m in re.finditer(r"\bPFSHOST_API\b([^;{]*?)\(", text):
            words = re.findall(r"~?\w+", m.group(1))
            if words:
                functions.add(words[-1])
    return functions, classes


def base_name(symbol):
    """pfshost::Sha256::Update(...) gives ("pfshost::Sha256", "Update")."""
    head = symbol.split("(", 1)[0]
    head = re.sub(r"\[abi:\w+\]", "", head)
    scope, _, name = head.rpartition("::")
    return scope, name


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "--print":
        for name in sorted(exported(args[1])):
            print(name)
        return 0
    if len(args) < 3:
        sys.exit(__doc__)
    library, list_path, folders = args[0], args[1], args[2:]
    symbols = exported(library)
    expected = listed(list_path)
    ok = True
    for name in sorted(expected - symbols.keys()):
        print(f"missing from {library}: {name}")
        ok = False
    for name in sorted(symbols.keys() - expected):
        print(f"exported by {library} but not in {list_path}: {name} ({symbols[name]})")
        ok = False
    for name in sorted(n for n in symbols if n.startswith("pfshost_")):
        if symbols[name] != "T":
            print(f"{name} is of kind {symbols[name]}, not a function in the text section")
            ok = False

    functions, classes = declared(folders)
    names = set()
    for name in expected:
        m = re.match(r"^(?:typeinfo for|typeinfo name for|vtable for) pfshost::(\w+)$", name)
        if m:
            if m.group(1) not in classes:
                print(f"{list_path} names {name}, but no installed header exports the class {m.group(1)}")
                ok = False
            continue
        scope, base = base_name(name)
        names.add(base)
        member_of = scope[len("pfshost::"):] if scope.startswith("pfshost::") else ""
        if base not in functions and member_of not in classes and base.lstrip("~") not in classes:
            print(f"{list_path} names {name}, which no installed header marks PFSHOST_API")
            ok = False
    for function in sorted(functions - names):
        print(f"an installed header marks {function} PFSHOST_API, but {list_path} lists no such function")
        ok = False
    for cls in sorted(classes):
        if f"typeinfo for pfshost::{cls}" not in expected:
            print(f"the class {cls} is exported whole, but its type information is not in {list_path}")
            ok = False

    if ok:
        c = sum(1 for n in symbols if n.startswith("pfshost_"))
        print(f"{len(symbols)} exports, as the interface lists them: {c} of the C interface, "
              f"{len(symbols) - c} of the C++ interface")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
