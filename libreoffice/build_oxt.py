#!/usr/bin/env python3
"""Writes the extension pfsfilter.oxt: the UNO component and its Python
modules, the type and filter configuration made from pfskinds.KINDS, and the
host library and the module it reads documents with.

build_oxt.py --source DIR --host-library PATH --module PATH --version V --output FILE.oxt
"""
import argparse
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


def types_xcu(kinds):
    body = "".join(node(type_name, [
        ("DetectService", kinds.DETECTION_SERVICE),
        ("URLPattern", None),
        ("Extensions", " ".join(kinds.EXTENSIONS)),
        ("MediaType", mime),
        ("Preferred", "false"),
        ("PreferredFilter", filter_name),
        ("UIName", kind),
        ("ClipboardFormat", None),
    ]) for kind, mime, type_name, filter_name in kinds.KINDS)
    return REGISTRY % ("Types", "Types", body)


def filter_xcu(kinds):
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
    ]) for kind, mime, type_name, filter_name in kinds.KINDS)
    return REGISTRY % ("Filter", "Filters", body)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True, help="the libreoffice/ folder of the tree")
    ap.add_argument("--host-library", required=True)
    ap.add_argument("--module", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--output", required=True)
    args = ap.parse_args()

    sys.path.insert(0, os.path.join(args.source, "pythonpath"))
    import pfskinds

    with open(os.path.join(args.source, "description.xml.in"), encoding="utf-8") as f:
        description = f.read().replace("@VERSION@", args.version)
    entries = [
        ("META-INF/manifest.xml", os.path.join(args.source, "META-INF", "manifest.xml")),
        ("description.xml", description.encode()),
        ("Types.xcu", types_xcu(pfskinds).encode()),
        ("Filter.xcu", filter_xcu(pfskinds).encode()),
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
