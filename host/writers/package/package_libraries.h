// libxml2's xmlTextWriter and minizip's zip writer, opened on the first
// package or XML document a conversion writes (host/platform/
// system_library.h): a run that writes neither never loads them.  Each
// function is kept as a pointer of its own declared type, taken from the
// library's own header, so every call goes through a pointer of exactly
// the function's type.
#pragma once

#include <libxml/xmlwriter.h>
#include <zip.h>   // minizip's

namespace pfshost {

struct XmlFunctions {
    decltype(&::xmlSetGenericErrorFunc) xmlSetGenericErrorFunc;
    decltype(&::xmlSetStructuredErrorFunc) xmlSetStructuredErrorFunc;
    decltype(&::xmlOutputBufferCreateIO) xmlOutputBufferCreateIO;
    decltype(&::xmlOutputBufferClose) xmlOutputBufferClose;
    decltype(&::xmlNewTextWriter) xmlNewTextWriter;
    decltype(&::xmlFreeTextWriter) xmlFreeTextWriter;
    decltype(&::xmlTextWriterStartDocument) xmlTextWriterStartDocument;
    decltype(&::xmlTextWriterEndDocument) xmlTextWriterEndDocument;
    decltype(&::xmlTextWriterStartElement) xmlTextWriterStartElement;
    decltype(&::xmlTextWriterEndElement) xmlTextWriterEndElement;
    decltype(&::xmlTextWriterWriteAttribute) xmlTextWriterWriteAttribute;
    decltype(&::xmlTextWriterWriteString) xmlTextWriterWriteString;
    decltype(&::xmlTextWriterWriteRawLen) xmlTextWriterWriteRawLen;
    decltype(&::xmlTextWriterFlush) xmlTextWriterFlush;
};

struct ZipFunctions {
    decltype(&::zipOpen2_64) zipOpen2_64;
    decltype(&::zipOpenNewFileInZip4_64) zipOpenNewFileInZip4_64;
    decltype(&::zipWriteInFileInZip) zipWriteInFileInZip;
    decltype(&::zipCloseFileInZip) zipCloseFileInZip;
    decltype(&::zipClose) zipClose;
};

// The functions, the library opened on the first call (once per process,
// whichever thread asks first).  Throws WriteError naming the library and
// what to install when it cannot be opened or lacks a function.
const XmlFunctions& Xml();
const ZipFunctions& Zip();

}  // namespace pfshost
