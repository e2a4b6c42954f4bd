// The messages about an input that the library's conversions give and that
// a caller who refuses an input itself (the batch) gives the same way.
// name is the input as given; the messages show it in its printable form.
#pragma once

#include <string>

#include "pfshost/export.h"

namespace pfshost {

// An input as messages name it: "standard input" for "-", else its path.
PFSHOST_API std::string InputName(const std::string& path);

// The input bears none of the seven kinds' signatures.
PFSHOST_API std::string NotADocumentMessage(const std::string& name);
// The input holds no byte at all.
PFSHOST_API std::string EmptyMessage(const std::string& name);
// The input is larger than the module's 32-bit positions reach (input.h's
// kMaxInputSize).
PFSHOST_API std::string TooLargeMessage(const std::string& name);

}  // namespace pfshost
