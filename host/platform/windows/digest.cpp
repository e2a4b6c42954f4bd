// SHA-256 on Windows, from the system's CNG (bcrypt.dll): the digest the
// outputs record, as Nettle gives it elsewhere.
#include "host/platform/digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdint>

namespace pfshost {

struct Sha256::Context {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~Context() {
        if (hash != nullptr) BCryptDestroyHash(hash);
        if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    failed_ = BCryptOpenAlgorithmProvider(&context_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
              BCryptCreateHash(context_->algorithm, &context_->hash, nullptr, 0, nullptr, 0, 0) != 0;
}

Sha256::~Sha256() = default;

bool Sha256::Update(std::string_view bytes) {
    // CNG takes at most 4 GiB a call.
    while (!failed_ && !bytes.empty()) {
        const std::size_t piece = std::min<std::size_t>(bytes.size(), std::size_t{1} << 30);
        failed_ = BCryptHashData(context_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                 static_cast<ULONG>(piece), 0) != 0;
        bytes.remove_prefix(piece);
    }
    return !failed_;
}

std::string Sha256::Hex() {
    unsigned char digest[32] = {};
    if (failed_ || BCryptFinishHash(context_->hash, digest, sizeof digest, 0) != 0) return "";
    failed_ = true;   // the hash is spent
    return HexDigest(digest, sizeof digest);
}

}  // namespace pfshost
