// The SHA-256 of an input, as provenance records it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/input/hostfile.h"
#include "host/platform/digest.h"

namespace pfshost {

// The digest of every byte of input; "" when a read fails or the system
// cannot give one.
std::string Sha256Of(InputSource& input);

// The digest of an input taken in the reading that feeds the module: from
// the first byte on, what the module reads in order is hashed as it comes
// (a read back or past the bytes hashed so far adds nothing), and Finish
// reads what the module did not (past the document's end, or past a jump
// ahead), so that the digest is that of Sha256Of.
class ReadingDigest final : public ReadWatcher {
public:
    // Watches input's reads until Finish (or the end of this object).
    explicit ReadingDigest(InputSource& input);
    ~ReadingDigest();
    ReadingDigest(const ReadingDigest&) = delete;
    ReadingDigest& operator=(const ReadingDigest&) = delete;

    void Read(std::uint64_t offset, const void* bytes, std::size_t count) override;
    // Stops watching, reads the bytes not yet hashed and answers the
    // digest of all of them, as Sha256Of does.
    std::string Finish();

private:
    InputSource& input_;
    Sha256 digest_;
    std::uint64_t hashed_ = 0;   // the bytes before this offset are in digest_
    bool watching_ = true;
};

}  // namespace pfshost
