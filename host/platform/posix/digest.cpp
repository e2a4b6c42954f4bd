#include "host/platform/digest.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>

namespace pfshost {

struct Sha256::Context {
    struct Free {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> md{EVP_MD_CTX_new()};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    failed_ = !context_->md || EVP_DigestInit_ex(context_->md.get(), EVP_sha256(), nullptr) != 1;
}

Sha256::~Sha256() = default;

bool Sha256::Update(std::string_view bytes) {
    if (!failed_) failed_ = EVP_DigestUpdate(context_->md.get(), bytes.data(), bytes.size()) != 1;
    return !failed_;
}

std::string Sha256::Hex() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (failed_ || EVP_DigestFinal_ex(context_->md.get(), digest.data(), &length) != 1) return "";
    failed_ = true;   // the context is spent
    return HexDigest(digest.data(), length);
}

}  // namespace pfshost
