// SHA-256 digests (the system's: Nettle, Windows' CNG),
// written as lowercase hex: the input's fingerprint in a document's
// provenance and in the report.  Sha256 is part of the library's interface,
// declared in pfshost/digest.h; each platform defines it (posix/, windows/,
// web/).
#pragma once

#include <cstddef>
#include <string>

#include "pfshost/digest.h"

namespace pfshost {

// A digest's bytes as lowercase hex.
std::string HexDigest(const unsigned char* digest, std::size_t size);

}  // namespace pfshost
