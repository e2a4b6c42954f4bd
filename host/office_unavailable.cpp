// PDF and DOCX in builds without LibreOffice to run (WebAssembly, Windows):
// they are written from the ODT, which such a build does not write either.
#include "office.h"

namespace pfshost {

OfficeOutcome ConvertWithOffice(const std::string&, Format format) {
    OfficeOutcome o;
    o.error = std::string(FormatName(format)) + " output is not part of this build (it needs LibreOffice); "
              "convert with pfsconv -t " + std::string(FormatName(format)) + " instead";
    return o;
}

void KeepOfficeRunning() {}

}  // namespace pfshost
