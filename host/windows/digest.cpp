// SHA-256 on Windows, from the system's CNG (bcrypt.dll): the digest the
// outputs record, as libcrypto gives it elsewhere.
#include "host/digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdint>
#include <vector>

#include "host/hostfile.h"

namespace pfshost {

struct Sha256::Context {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~Context() {
        // The hash goes before the provider it was made from; a handle still null was never opened
        // and is skipped.
        if (hash != nullptr) BCryptDestroyHash(hash);
        if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    // When the provider does not open, the hash is not tried; either failure sets failed_, which
    // Update and Hex test before touching the handles.
    failed_ = BCryptOpenAlgorithmProvider(&context_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
              BCryptCreateHash(context_->algorithm, &context_->hash, nullptr, 0, nullptr, 0, 0) != 0;
}

// Defined here because Context is complete only in this file, and the unique_ptr must be able to
// delete it.
Sha256::~Sha256() = default;

bool Sha256::Update(std::string_view bytes) {
    // CNG takes at most 4 GiB a call.
    while (!failed_ && !bytes.empty()) {
        // Capped at 1 GiB, so that the cast to ULONG below loses nothing: 2.5 GiB goes in as 1, 1
        // and 0.5 GiB.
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
    // A second Hex, or an Update that brings bytes, now fails without reaching the finished hash.
    failed_ = true;   // the hash is spent
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

std::string Sha256Of(InputSource& input) {
    Sha256 digest;
    std::vector<char> buffer(std::size_t{1} << 16);
    std::uint64_t offset = 0;
    while (offset < input.Size()) {
        const std::int64_t got = input.ReadAt(offset, buffer.data(), buffer.size());
        if (got <= 0) return "";
        if (!digest.Update(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return "";
        // Moves on by what was read, not by the buffer's size, so a short read leaves no gap.
        offset += static_cast<std::uint64_t>(got);
    }
    return digest.Hex();
}

}  // namespace pfshost
