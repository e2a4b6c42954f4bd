// SHA-256 digests as lowercase hex, for checksums of the caller's own (the
// batch report's of inputs and outputs), from the same digest the library
// writes into a document's provenance (Nettle, Windows' CNG).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pfshost/export.h"

namespace pfshost {

// The digest of the bytes given to Update, in pieces of any size.
class Sha256 {
public:
    PFSHOST_API Sha256();
    PFSHOST_API ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Adds bytes; false once the digest has failed (then Hex answers "").
    PFSHOST_API bool Update(std::string_view bytes);
    // The digest of everything given, in hex; "" when it failed.
    PFSHOST_API std::string Hex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
    bool failed_ = false;
};

}  // namespace pfshost
