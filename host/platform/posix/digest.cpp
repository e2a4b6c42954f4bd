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

#include "host/platform/system_library.h"

// The soname the build compiled against (host/CMakeLists.txt reads it from
// the library itself).
#ifndef PFSHOST_DIGEST_LIBRARY
#define PFSHOST_DIGEST_LIBRARY "libnettle.so.8"
#endif

namespace pfshost {

namespace {

// Nettle's SHA-256, each function as a pointer of its declared type; all
// null when the library cannot be opened (every digest then fails).
struct Sha256Functions {
    decltype(&::nettle_sha256_init) init = nullptr;
    decltype(&::nettle_sha256_update) update = nullptr;
    decltype(&::nettle_sha256_digest) digest = nullptr;

    Sha256Functions() {
        std::string why;
        void* lib = loader::OpenSystem(PFSHOST_DIGEST_LIBRARY, why);
        if (lib == nullptr) return;
        init = reinterpret_cast<decltype(init)>(loader::Find(lib, "nettle_sha256_init"));
        update = reinterpret_cast<decltype(update)>(loader::Find(lib, "nettle_sha256_update"));
        digest = reinterpret_cast<decltype(digest)>(loader::Find(lib, "nettle_sha256_digest"));
        if (init == nullptr || update == nullptr || digest == nullptr) init = nullptr;
    }
};

const Sha256Functions& Nettle() {
    static const Sha256Functions functions;
    return functions;
}

}  // namespace

struct Sha256::Context {
    sha256_ctx md{};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    failed_ = Nettle().init == nullptr;
    if (!failed_) Nettle().init(&context_->md);
}

Sha256::~Sha256() = default;

bool Sha256::Update(std::string_view bytes) {
    if (!failed_) Nettle().update(&context_->md, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    return !failed_;
}

std::string Sha256::Hex() {
    if (failed_) return "";
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    Nettle().digest(&context_->md, digest.size(), digest.data());
    failed_ = true;   // the context is spent
    return HexDigest(digest.data(), digest.size());
}

}  // namespace pfshost
