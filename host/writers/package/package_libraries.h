// libxml2's xmlTextWriter and minizip's zip writer, opened on the first
// package or XML document a conversion writes (host/platform/
// system_library.h): a run that writes neither never loads them.  Each
// library's functions are listed once, as the tables of
// host/platform/opened_library.h.
#pragma once

#include <libxml/xmlwriter.h>
#include <zip.h>   // minizip's

#include "host/platform/opened_library.h"

namespace pfshost {

#define PFSHOST_XML_FUNCTIONS(X) \
    X(xmlSetGenericErrorFunc) \
    X(xmlSetStructuredErrorFunc) \
    X(xmlOutputBufferCreateIO) \
    X(xmlOutputBufferClose) \
    X(xmlNewTextWriter) \
    X(xmlFreeTextWriter) \
    X(xmlTextWriterStartDocument) \
    X(xmlTextWriterEndDocument) \
    X(xmlTextWriterStartElement) \
    X(xmlTextWriterEndElement) \
    X(xmlTextWriterWriteAttribute) \
    X(xmlTextWriterWriteString) \
    X(xmlTextWriterWriteRawLen) \
    X(xmlTextWriterFlush)

struct XmlFunctions {
    PFSHOST_XML_FUNCTIONS(PFSHOST_FUNCTION_MEMBER)
};

#define PFSHOST_ZIP_FUNCTIONS(X) \
    X(zipOpen2_64) \
    X(zipOpenNewFileInZip4_64) \
    X(zipWriteInFileInZip) \
    X(zipCloseFileInZip) \
    X(zipClose)

struct ZipFunctions {
    PFSHOST_ZIP_FUNCTIONS(PFSHOST_FUNCTION_MEMBER)
};

// The functions, the library opened on the first call (once per process,
// whichever thread asks first).  Throws WriteError naming the library and
// what to install when it cannot be opened or lacks a function.
const XmlFunctions& Xml();
const ZipFunctions& Zip();

}  // namespace pfshost
