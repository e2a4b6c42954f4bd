// PDF and DOCX in builds without LibreOffice to run (WebAssembly, Windows):
// they are written from the ODT, which such a build does not write either.
#include "host/office/office.h"

namespace pfshost {

struct OfficeJob::State {
    Format format;
};

OfficeJob::OfficeJob(Format format) : state_(std::make_unique<State>(State{format})) {}

OfficeJob::~OfficeJob() = default;

std::ostream* OfficeJob::Odt() { return nullptr; }

OfficeOutcome OfficeJob::Convert(std::ostream&) {
    const std::string name(FormatName(state_->format));
    OfficeOutcome o;
    o.error = name + " output is not part of this build (it needs LibreOffice); convert with pfsconv -t " + name +
              " instead";
    return o;
}

void KeepOfficeRunning() {}

void StopOffice() noexcept {}

void RemoveLeftOfficeFolders() {}

}  // namespace pfshost
