// The LibreOffice that KeepOfficeRunning keeps for a batch worker's life,
// reached through the Python-UNO helper host/office_session.py.
#pragma once

#include <string>

#include "host/office/office.h"

namespace pfshost {

// The private folder of the LibreOffice kept running, where the documents
// it converts go; "" when none is kept (KeepOfficeRunning was not called, or
// the helper cannot start), and the caller starts one of its own.
std::string KeptOfficeFolder();

// Converts input into output (both in that folder) with the LibreOffice
// kept running.
OfficeOutcome ConvertWithKeptOffice(const std::string& input, const std::string& output, Format format);

}  // namespace pfshost
