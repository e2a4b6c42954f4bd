// The formats LibreOffice writes from our own ODT: PDF (PDF/A-2b, the
// archival form) and DOCX.  Headless LibreOffice runs in a private user
// profile and a private folder, so that it never meets another running
// LibreOffice, the user's settings or the document's name.
#pragma once

#include <string>

#include "convert.h"

namespace pfshost {

struct OfficeOutcome {
    bool ok = false;
    bool missing = false;   // LibreOffice is not installed
    std::string bytes;      // the converted document when ok
    std::string error;      // what went wrong and what to do, when not ok
};

// Converts an ODT package (odt) into format (Pdf or Docx) with LibreOffice:
// the one kept running by KeepOfficeRunning when there is one, else a
// LibreOffice started for this document alone.
OfficeOutcome ConvertWithOffice(const std::string& odt, Format format);

// Starts one LibreOffice for the rest of this process's life (a batch
// worker converting one document after another), through a Python-UNO
// helper (Debian's /usr/bin/python3 with python3-uno).  Where the helper
// cannot start, each document starts its own LibreOffice as before.  The
// helper and its LibreOffice end when this process ends, however it ends.
void KeepOfficeRunning();

// The Debian package that provides what ConvertWithOffice runs.
inline constexpr const char* kOfficePackage = "libreoffice-writer-nogui";

}  // namespace pfshost
