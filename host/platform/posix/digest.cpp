// SHA-256 from Nettle: a small library with no initialisation of its own
// and no configuration to read, so that the first digest of a run costs
// only the digest (OpenSSL's, used before, set up its whole library and
// read its configuration files on the first call).  Nettle picks the
// processor's SHA instructions where it has them.
#include "host/platform/digest.h"

#include <nettle/sha2.h>

#include <array>
#include <cstdint>

namespace pfshost {

struct Sha256::Context {
    sha256_ctx md{};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) { sha256_init(&context_->md); }

Sha256::~Sha256() = default;

bool Sha256::Update(std::string_view bytes) {
    if (!failed_) {
        sha256_update(&context_->md, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    }
    return !failed_;
}

std::string Sha256::Hex() {
    if (failed_) return "";
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context_->md, digest.size(), digest.data());
    failed_ = true;   // the context is spent
    return HexDigest(digest.data(), digest.size());
}

}  // namespace pfshost
