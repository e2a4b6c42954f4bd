// The SHA-256 of an input, as provenance records it.
#pragma once

#include <string>

namespace pfshost {

class InputSource;

// The digest of every byte of input; "" when a read fails or the system
// cannot give one.
std::string Sha256Of(InputSource& input);

}  // namespace pfshost
