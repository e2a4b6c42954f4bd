// SHA-256 from Nettle: a small library with no initialisation of its own
// and no configuration to read, so that the first digest of a run costs
// only the digest (OpenSSL's, used before, set up its whole library and
// read its configuration files on the first call); it uses the
// processor's SHA instructions where there are some.  It is opened on the
// first digest (system_library.h), since its loading alone (some 460
// symbols bound) would be a large part of a small text conversion, which
// takes no digest.
#include "host/platform/digest.h"

#include <nettle/sha2.h>

#include <array>
#include <cstdint>
#include <string>

#include "host/platform/opened_library.h"

// The soname the build compiled against (host/CMakeLists.txt reads it from
// the library itself).
#ifndef PFSHOST_DIGEST_LIBRARY
#define PFSHOST_DIGEST_LIBRARY "libnettle.so.8"
#endif

namespace pfshost {

namespace {

#define PFSHOST_NETTLE_FUNCTIONS(X) \
    X(nettle_sha256_init) \
    X(nettle_sha256_update) \
    X(nettle_sha256_digest)

struct Sha256Functions {
    PFSHOST_NETTLE_FUNCTIONS(PFSHOST_FUNCTION_MEMBER)
};

// Nettle's SHA-256; complete is false when the library cannot be opened or
// lacks one of them (every digest then fails).
struct NettleLoaded {
    Sha256Functions functions{};
    loader::OpenedLibrary library{PFSHOST_DIGEST_LIBRARY};
    bool complete = false;
    NettleLoaded() {
        PFSHOST_NETTLE_FUNCTIONS(PFSHOST_FUNCTION_TAKE)
        complete = library.Why().empty();
    }
};

const NettleLoaded& Nettle() {
    static const NettleLoaded loaded;
    return loaded;
}

}  // namespace

struct Sha256::Context {
    sha256_ctx md{};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    failed_ = !Nettle().complete;
    if (!failed_) Nettle().functions.nettle_sha256_init(&context_->md);
}

Sha256::~Sha256() = default;

bool Sha256::Update(std::string_view bytes) {
    if (!failed_) Nettle().functions.nettle_sha256_update(&context_->md, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    return !failed_;
}

std::string Sha256::Hex() {
    if (failed_) return "";
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    Nettle().functions.nettle_sha256_digest(&context_->md, digest.size(), digest.data());
    failed_ = true;   // the context is spent
    return HexDigest(digest.data(), digest.size());
}

}  // namespace pfshost
