// The digest of an input's bytes, read in pieces or as the module reads them.
#include "host/input/digest_input.h"

#include <string_view>
#include <vector>

namespace pfshost {

std::string Sha256Of(InputSource& input) { return ReadingDigest(input).Finish(); }

ReadingDigest::ReadingDigest(InputSource& input) : input_(input) { input_.Watch(this); }

ReadingDigest::~ReadingDigest() {
    if (watching_) input_.Watch(nullptr);
}

void ReadingDigest::Read(std::uint64_t offset, const void* bytes, std::size_t count) {
    const std::uint64_t end = offset + count;
    if (offset > hashed_ || end <= hashed_) return;
    const auto skip = static_cast<std::size_t>(hashed_ - offset);
    // A failed digest answers "" in Finish, whatever comes after.
    (void)digest_.Update(std::string_view(static_cast<const char*>(bytes) + skip, count - skip));
    hashed_ = end;
}

std::string ReadingDigest::Finish() {
    input_.Watch(nullptr);
    watching_ = false;
    std::vector<char> buffer(std::size_t{1} << 16);
    while (hashed_ < input_.Size()) {
        const std::int64_t got = input_.ReadAt(hashed_, buffer.data(), buffer.size());
        if (got <= 0) return "";
        if (!digest_.Update(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return "";
        hashed_ += static_cast<std::uint64_t>(got);
    }
    return digest_.Hex();
}

}  // namespace pfshost
