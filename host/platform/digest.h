// SHA-256 digests (the system's: OpenSSL's libcrypto, Windows' CNG),
// written as lowercase hex: the input's fingerprint in a document's
// provenance and in the report.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace pfshost {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // False once libcrypto has failed; the digest is then "".
    bool Update(std::string_view bytes);
    // The digest of everything given, in hex; "" when libcrypto failed.
    std::string Hex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
    bool failed_ = false;
};


// A digest's bytes as lowercase hex.
std::string HexDigest(const unsigned char* digest, std::size_t size);

}  // namespace pfshost
