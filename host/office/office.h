// The formats LibreOffice writes from our own ODT: PDF (PDF/A-2b, the
// archival form) and DOCX.  Headless LibreOffice runs in a private user
// profile and a private folder, so that it never meets another running
// LibreOffice, the user's settings or the document's name.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "pfshost/format.h"
#include "pfshost/office.h"

namespace pfshost {

struct OfficeOutcome {
    bool ok = false;
    bool missing = false;   // LibreOffice is not installed
    bool timedOut = false;  // it ran past its time limit and was stopped
    std::string error;      // what went wrong and what to do, when not ok
};

// One document converted into format (Pdf or Docx) by LibreOffice: the one
// kept running by KeepOfficeRunning when there is one, else a LibreOffice
// started for this document alone.  Its ODT package is written to a file
// in LibreOffice's private folder, LibreOffice converts that file into
// another there, and the result is copied to the output in pieces: none
// of them is held whole in memory.
class OfficeJob {
public:
    explicit OfficeJob(Format format);
    ~OfficeJob();
    OfficeJob(const OfficeJob&) = delete;
    OfficeJob& operator=(const OfficeJob&) = delete;

    // Where the ODT package goes; nullptr when no file could be made for it
    // (Convert then says why).
    std::ostream* Odt();
    // Converts the package written to Odt() and copies the result to out.
    OfficeOutcome Convert(std::ostream& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// KeepOfficeRunning, which starts one LibreOffice for the rest of the
// process's life, is part of the library's interface: pfshost/office.h.

// The Debian package that provides what OfficeJob runs.
inline constexpr const char* kOfficePackage = "libreoffice-writer-nogui";

}  // namespace pfshost
