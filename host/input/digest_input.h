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

// Whether this system gives digests at all (else every one is "").
bool DigestAvailable();

// The digest of an input taken in the reading that feeds the module: from
// the first byte on, what the module reads in order is hashed as it comes
// (a read back adds nothing; the few bytes a read skips, such as the
// header the module took from the identified first bytes, are read at
// once), and Finish reads what the module did not (past the document's
// end, or past a long jump ahead), so that the digest is that of Sha256Of.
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
    // Reads and hashes the bytes from hashed_ up to end; false when a read
    // fails or ends short.
    bool HashUpTo(std::uint64_t end, char* buffer, std::size_t size);

    InputSource& input_;
    Sha256 digest_;
    std::uint64_t hashed_ = 0;   // the bytes before this offset are in digest_
    bool watching_ = true;
};

}  // namespace pfshost
