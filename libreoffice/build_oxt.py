#!/usr/bin/env python3
"""Writes the extension pfsfilter.oxt: the UNO component and its Python
modules, the type and filter configuration made from pfskinds.LIBREOFFICE_NAMES
and the host library's table of kinds (the build's kinds.json, written by
pfs_print_kinds), and the host library and the module it reads documents with.

build_oxt.py --source DIR --kinds kinds.json --host-library PATH --module PATH --version V --output FILE.oxt
"""
import argparse
import json
import os
import sys
import zipfile
from xml.sax.saxutils import escape

REGISTRY = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<oor:component-data xmlns:oor="http://openoffice.org/2001/registry"\n'
            '    xmlns:xs="http://www.w3.org/2001/XMLSchema" oor:package="org.openoffice.TypeDetection"'
            ' oor:name="%s">\n <node oor:name="%s">\n%s </node>\n</oor:component-data>\n')


def node(name, props):
    lines = ['  <node oor:name="%s" oor:op="replace">' % escape(name)]
    for key, value in props:
        if value is None:
            lines.append('   <prop oor:name="%s"/>' % key)
        else:
            lines.append('   <prop oor:name="%s"><value>%s</value></prop>' % (key, escape(value)))
    lines.append("  </node>")
    return "\n".join(lines) + "\n"


def joined_kinds(kinds, host_kinds, table):
    """(kind, MIME type, LibreOffice type name, LibreOffice filter name) of each
    kind, in pfskinds' order; raises ValueError when the two tables name
    other kinds."""
    mime = {k["kind"]: k["mimeType"] for k in host_kinds}
    if set(mime) != set(kinds.LIBREOFFICE_NAMES):
        raise ValueError("the kinds of %s (%s) are not those of pfskinds.LIBREOFFICE_NAMES (%s); "
                         "name every kind of the host library in pfskinds.py"
                         % (table, ", ".join(sorted(mime)), ", ".join(sorted(kinds.LIBREOFFICE_NAMES))))
    return [(kind, mime[kind], type_name, filter_name)
            for kind, (type_name, filter_name) in kinds.LIBREOFFICE_NAMES.items()]


def types_xcu(kinds, joined):
    body = "".join(node(type_name, [
        ("DetectService", kinds.DETECTION_SERVICE),
        ("URLPattern", None),
        ("Extensions", " ".join(kinds.EXTENSIONS)),
        ("MediaType", mime),
        ("Preferred", "false"),
        ("PreferredFilter", filter_name),
        ("UIName", kind),
        ("ClipboardFormat", None),
    ]) for kind, mime, type_name, filter_name in joined)
    return REGISTRY % ("Types", "Types", body)


def filter_xcu(kinds, joined):
    body = "".join(node(filter_name, [
        ("Flags", "IMPORT ALIEN 3RDPARTYFILTER"),
        ("UIComponent", None),
        ("FilterService", kinds.IMPORT_SERVICE),
        ("UserData", None),
        ("UIName", kind),
        ("FileFormatVersion", "0"),
        ("Type", type_name),
        ("TemplateName", None),
        ("DocumentService", "com.sun.star.text.TextDocument"),
    ]) for kind, mime, type_name, filter_name in joined)
    return REGISTRY % ("Filter", "Filters", body)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True, help="the libreoffice/ folder of the tree")
    ap.add_argument("--kinds", required=True, help="the host library's table of kinds (kinds.json)")
    ap.add_argument("--host-library", required=True)
    ap.add_argument("--module", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--output", required=True)
    args = ap.parse_args()

    sys.path.insert(0, os.path.join(args.source, "pythonpath"))
    import pfskinds
    try:
        with open(args.kinds, encoding="utf-8") as f:
            joined = joined_kinds(pfskinds, json.load(f), args.kinds)
    except (OSError, ValueError) as e:
        print("build_oxt.py: cannot make the types and filters from %s: %s" % (args.kinds, e), file=sys.stderr)
        return 1

    with open(os.path.join(args.source, "description.xml.in"), encoding="utf-8") as f:
        description = f.read().replace("@VERSION@", args.version)
    entries = [
        ("META-INF/manifest.xml", os.path.join(args.source, "META-INF", "manifest.xml")),
        ("description.xml", description.encode()),
        ("description-en.txt", os.path.join(args.source, "description-en.txt")),
        ("Types.xcu", types_xcu(pfskinds, joined).encode()),
        ("Filter.xcu", filter_xcu(pfskinds, joined).encode()),
        ("pfsfilter_components.py", os.path.join(args.source, "pfsfilter_components.py")),
        ("pythonpath/pfskinds.py", os.path.join(args.source, "pythonpath", "pfskinds.py")),
        ("pythonpath/pfshost_ctypes.py", os.path.join(args.source, "pythonpath", "pfshost_ctypes.py")),
        ("lib/libpfshost.so.1", args.host_library),
        ("lib/libpfsfilter.so", args.module),
    ]
    # Fixed dates and modes: the same tree gives the same bytes.
    partial = args.output + ".part"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as z:
        for name, content in entries:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = (0o755 if name.startswith("lib/") else 0o644) << 16
            if isinstance(content, str):
                with open(content, "rb") as f:
                    content = f.read()
            z.writestr(info, content)
    os.replace(partial, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
