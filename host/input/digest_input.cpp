// The digest of an input's bytes, read in pieces or as the module reads them.
#include "host/input/digest_input.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace pfshost {

namespace {

// The longest run of bytes skipped by a read that is read and hashed at
// once, while the reading is there, rather than by Finish after it: the
// module starts a few bytes past the header it took from the first bytes;
// a longer jump ahead is left for Finish, which may never need it.
constexpr std::uint64_t kGapReadAtOnce = std::uint64_t{64} << 10;

}  // namespace

std::string Sha256Of(InputSource& input) { return ReadingDigest(input).Finish(); }

bool DigestAvailable() {
    Sha256 probe;
    return probe.Update({});
}

ReadingDigest::ReadingDigest(InputSource& input) : input_(input) { input_.Watch(this); }

ReadingDigest::~ReadingDigest() {
    if (watching_) input_.Watch(nullptr);
}

bool ReadingDigest::HashUpTo(std::uint64_t end, char* buffer, std::size_t size) {
    while (hashed_ < end) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, end - hashed_));
        const std::int64_t got = input_.ReadAt(hashed_, buffer, want);
        if (got <= 0) return false;
        if (!digest_.Update(std::string_view(buffer, static_cast<std::size_t>(got)))) return false;
        hashed_ += static_cast<std::uint64_t>(got);
    }
    return true;
}

void ReadingDigest::Read(std::uint64_t offset, const void* bytes, std::size_t count) {
    if (offset > hashed_ && offset - hashed_ <= kGapReadAtOnce) {
        // No allocation here, inside the module's read: a piece at a time.
        std::array<char, 4096> piece;
        // A gap that cannot be read is left for Finish, which fails the same.
        if (!HashUpTo(offset, piece.data(), piece.size())) return;
    }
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
    if (!HashUpTo(input_.Size(), buffer.data(), buffer.size())) return "";
    return digest_.Hex();
}

}  // namespace pfshost
