// The messages that the single-file conversion and the batch both give
// about an input, written once.  name is shown in its printable form.
// InputName, NotADocumentMessage, EmptyMessage and TooLargeMessage are part
// of the library's interface, declared in pfshost/messages.h.
#pragma once

#include <string>

#include "pfshost/messages.h"

namespace pfshost {

// What to do about a write that failed with errno error, from "; " on: the
// file-size limit (EFBIG) is named as such, else the disk or the device.
std::string WriteFailureRemedy(int error);
// The output named shown (printable) is the input document itself, named
// or (fromStandardInput) read through standard input.
std::string OutputIsInputMessage(const std::string& shown, bool fromStandardInput);
// What doing ("converting letter.pfs", printable) needed was more memory
// than one document may use; nothingWritten: an output was asked for.
std::string OutOfMemoryMessage(const std::string& doing, bool nothingWritten);

}  // namespace pfshost
