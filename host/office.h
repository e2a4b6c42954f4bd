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

// Converts an ODT package (odt) into format (Pdf or Docx) with LibreOffice.
OfficeOutcome ConvertWithOffice(const std::string& odt, Format format);

// The Debian package that provides what ConvertWithOffice runs.
inline constexpr const char* kOfficePackage = "libreoffice-writer-nogui";

}  // namespace pfshost
