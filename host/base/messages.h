// The messages that the single-file conversion and the batch both give
// about an input, written once.  name is shown in its printable form.
#pragma once

#include <string>

namespace pfshost {

// An input as messages name it: "standard input" for "-", else its path.
std::string InputName(const std::string& path);

// The input bears none of the seven kinds' signatures.
std::string NotADocumentMessage(const std::string& name);
// The input is larger than the module's 32-bit positions reach.
std::string TooLargeMessage(const std::string& name);
// The input holds no byte at all.
std::string EmptyMessage(const std::string& name);
// What to do about a write that failed with errno error, from "; " on: the
// file-size limit (EFBIG) is named as such, else the disk or the device.
std::string WriteFailureRemedy(int error);

}  // namespace pfshost
