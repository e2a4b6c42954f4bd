// The LibreOffice that KeepOfficeRunning keeps for a batch worker's life,
// reached through the Python-UNO helper host/office_session.py.
#pragma once

#include <string>

#include "office.h"

namespace pfshost {

// Converts with the LibreOffice kept running, into outcome, and answers
// true; answers false when none is kept (KeepOfficeRunning was not called,
// or the helper cannot start), and the caller starts one of its own.
bool ConvertWithKeptOffice(const std::string& odt, Format format, OfficeOutcome& outcome);

}  // namespace pfshost
