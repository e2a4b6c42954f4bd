// The messages about an input that the library's conversions give and that
// a caller who refuses an input itself (the batch) gives the same way.
// name is the input as given; the messages show it in its printable form.
#pragma once

#include <cstdint>
#include <string>

#include "pfshost/export.h"

namespace pfshost {

// Whom a message's advice is for: a user at pfsconv's command line (named
// options such as --module PATH), or a program calling the library, whose
// choices are the options of its interface (module, encoding).
enum class Advice { CommandLine, Program };

// An input as messages name it: "standard input" for "-", else its path.
PFSHOST_API std::string InputName(const std::string& path);

// The input bears none of the seven kinds' signatures.
PFSHOST_API std::string NotADocumentMessage(const std::string& name);
// The input, size bytes long, bears no signature but begins as a document
// of the Write family does, and ends before the place of that family's
// signature: it may be a document cut short.
PFSHOST_API std::string CutShortMessage(const std::string& name, std::uint64_t size);
// The input holds no byte at all.
PFSHOST_API std::string EmptyMessage(const std::string& name);
// The input is larger than the module's 32-bit positions reach (input.h's
// kMaxInputSize).
PFSHOST_API std::string TooLargeMessage(const std::string& name);

}  // namespace pfshost
