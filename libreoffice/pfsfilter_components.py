"""The extension's two UNO services, in Python.

TypeDetection claims a file by its content: the host library identifies the
first bytes, whatever the file is called.  ImportFilter converts the whole
document to flat ODT through the host library and the module, and hands
that XML to Writer's own ODF import, so that the Writer document is the one
`pfsconv -t odt` writes."""
import os
import sys
import urllib.parse

import uno
import unohelper
from com.sun.star.document import XExtendedFilterDetection, XFilter, XImporter
from com.sun.star.lang import XInitialization, XServiceInfo
from com.sun.star.xml.sax import InputSource

import pfshost_ctypes
import pfskinds

# The signatures stand in the first 653 bytes; a little more costs nothing.
HEAD_BYTES = 1024
# Whole documents are read in pieces of this size.
READ_PIECE = 1 << 20

_host = None


def host():
    """The host library beside this file (lib/), loaded once."""
    global _host
    if _host is None:
        _host = pfshost_ctypes.Host(os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
    return _host


def media_property(descriptor, name):
    for prop in descriptor:
        if prop.Name == name:
            return prop.Value
    return None


def document_name(descriptor):
    """The file's name for the host's messages, from the descriptor's URL."""
    url = media_property(descriptor, "URL") or ""
    name = urllib.parse.unquote(url.rstrip("/").rsplit("/", 1)[-1])
    return name or "the document"


def read_stream(stream, limit=None):
    """The bytes of an input stream from where it stands, up to limit."""
    pieces = []
    total = 0
    while limit is None or total < limit:
        want = READ_PIECE if limit is None else min(READ_PIECE, limit - total)
        count, chunk = stream.readBytes(None, want)
        if count <= 0:
            break
        pieces.append(chunk.value[:count])
        total += count
    return b"".join(pieces)


def rewind(stream):
    try:
        stream.seek(0)
    except Exception:   # not seekable: the caller reads it once only
        pass


def log(message):
    print("pfsfilter: " + message, file=sys.stderr)


class Service(unohelper.Base, XServiceInfo):
    """XServiceInfo from the class's IMPLEMENTATION and SERVICES."""
    IMPLEMENTATION = ""
    SERVICES = ()

    def getImplementationName(self):
        return self.IMPLEMENTATION

    def supportsService(self, name):
        return name in self.SERVICES

    def getSupportedServiceNames(self):
        return self.SERVICES


class TypeDetection(Service, XExtendedFilterDetection):
    """Answers the type of one of the seven kinds, or "" for any other file."""
    IMPLEMENTATION = pfskinds.DETECTION_SERVICE
    SERVICES = ("com.sun.star.document.ExtendedTypeDetection",)

    def __init__(self, ctx):
        self.ctx = ctx

    def detect(self, descriptor):
        try:
            return self._type_of(descriptor), descriptor
        except Exception as e:   # a file this service cannot read is not ours
            log("cannot tell the type of %s: %s" % (document_name(descriptor), e))
            return "", descriptor

    def _type_of(self, descriptor):
        stream = media_property(descriptor, "InputStream")
        if stream is None:
            return ""
        try:
            rewind(stream)
            head = read_stream(stream, HEAD_BYTES)
        finally:
            rewind(stream)
        if not head:
            return ""
        result = host().identify(head, document_name(descriptor))
        return pfskinds.type_of_kind(result.kind) if result.status == pfshost_ctypes.OK else ""


class ImportFilter(Service, XFilter, XImporter, XInitialization):
    """Reads a document into the Writer document it is given."""
    IMPLEMENTATION = pfskinds.IMPORT_SERVICE
    SERVICES = ("com.sun.star.document.ImportFilter",)

    def __init__(self, ctx):
        self.ctx = ctx
        self.document = None

    def initialize(self, arguments):
        pass

    def setTargetDocument(self, document):
        self.document = document

    def filter(self, descriptor):
        # An exception that left this call would end LibreOffice itself: a
        # document that cannot be read is a load that failed, nothing more.
        try:
            return self._import(descriptor)
        except Exception as e:
            log("%s could not be imported: %s" % (document_name(descriptor), e))
            return False

    def _import(self, descriptor):
        stream = media_property(descriptor, "InputStream")
        if stream is None or self.document is None:
            return False
        name = document_name(descriptor)
        rewind(stream)
        result = host().convert(read_stream(stream), name, "fodt")
        for warning in result.warnings:
            log("warning: " + warning)
        if result.status != pfshost_ctypes.OK or not result.data:
            log(result.message or ("%s could not be converted" % name))
            return False
        # Writer's own import of flat ODF reads the XML (it is a fast SAX
        # parser of its own), into the document LibreOffice made for the load.
        smgr = self.ctx.ServiceManager
        flat = smgr.createInstanceWithArgumentsAndContext(
            "com.sun.star.io.SequenceInputStream", (uno.ByteSequence(result.data),), self.ctx)
        importer = smgr.createInstanceWithContext("com.sun.star.comp.Writer.XMLOasisImporter", self.ctx)
        importer.setTargetDocument(self.document)
        source = InputSource()
        source.aInputStream = flat
        source.sSystemId = media_property(descriptor, "URL") or ""
        importer.parseStream(source)
        return True

    def cancel(self):
        pass


g_ImplementationHelper = unohelper.ImplementationHelper()
for _service in (TypeDetection, ImportFilter):
    g_ImplementationHelper.addImplementation(_service, _service.IMPLEMENTATION, _service.SERVICES)
