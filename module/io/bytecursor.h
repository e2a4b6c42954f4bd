// The byte read of a body reader's loop, done in place as GetByte does it,
// with the window's cursor and count held in locals.  They go back to the
// file (Store) before any other operation reads it, before every break (a
// host may ask for the position there) and before the reader returns, and
// are taken up again (Load) afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "io/bufferedfile.h"

namespace pfs {

// The bytes that every reader sends as they are once a line has text:
// spaces and printable characters, but the star, which may open an
// embedded command.
inline constexpr std::uint8_t kRunStar = 0x2A;
constexpr std::array<bool, 256> MakePlainBytes() {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = true;
    plain[kRunStar] = false;
    return plain;
}
inline constexpr std::array<bool, 256> kPlainBytes = MakePlainBytes();

// Whether all of eight bytes are plain, tested together.
inline bool AllPlain(const std::uint8_t* bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    std::uint64_t w;
    std::memcpy(&w, bytes, sizeof w);
    const std::uint64_t upper = w & kHigh;                              // 0x80 and above
    const std::uint64_t below = ~((w | kHigh) - 0x20 * kOnes) & kHigh;  // low 7 bits under 0x20
    const std::uint64_t star = w ^ (kRunStar * kOnes);
    const std::uint64_t stars = (star - kOnes) & ~star & kHigh;         // any byte that is a star
    return (upper | below | stars) == 0;
}

class ByteCursor {
public:
    explicit ByteCursor(BufferedFile* file) : file_(file) { Load(); }

    std::uint16_t Next() {
        if (unread_ > 0) {
            --unread_;
            return *cursor_++;
        }
        Store();
        const std::uint16_t value = RefillBuffer(file_);
        Load();
        return value;
    }
    void Unget() {
        Store();
        UngetByte(file_);
        Load();
    }
    void Store() const {
        file_->unread = unread_;
        file_->cursor = cursor_;
    }
    void Load() {
        unread_ = file_->unread;
        cursor_ = file_->cursor;
    }
    BufferedFile* File() const { return file_; }

    // The fast run: takes the plain bytes that follow in the window, up to
    // the first other byte (left unread), and answers where they are and
    // how many.  This is the path of most of a document's bytes.
    const std::uint8_t* TakePlainRun(std::int16_t& length) {
        const std::uint8_t* const run = cursor_;
        const std::uint8_t* p = run;
        const std::uint8_t* const end = run + (unread_ > 0 ? unread_ : 0);
        while (end - p >= 8 && AllPlain(p)) p += 8;
        while (p != end && kPlainBytes[*p]) ++p;
        length = static_cast<std::int16_t>(p - run);
        cursor_ += length;
        unread_ = static_cast<std::int16_t>(unread_ - length);
        return run;
    }

    // The next two bytes, when both are in the window; nothing is read.
    bool PeekPair(std::uint8_t& first, std::uint8_t& second) const {
        if (unread_ < 2) return false;
        first = cursor_[0];
        second = cursor_[1];
        return true;
    }
    void SkipPair() {
        cursor_ += 2;
        unread_ = static_cast<std::int16_t>(unread_ - 2);
    }

    // The bytes left in the window, for a measure taken in place.
    const std::uint8_t* WindowBegin() const { return cursor_; }
    const std::uint8_t* WindowEnd() const { return cursor_ + (unread_ > 0 ? unread_ : 0); }

private:
    BufferedFile* file_;
    std::uint8_t* cursor_;
    std::int16_t unread_;
};

}  // namespace pfs
