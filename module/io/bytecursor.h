// The byte read of a body reader's loop, done in place as GetByte does it,
// with the window's cursor and count held in locals.  They go back to the
// file (Store) before any other operation reads it, before every break (a
// host may ask for the position there) and before the reader returns, and
// are taken up again (Load) afterwards.
#pragma once

#include <array>
#include <cstdint>

#include "io/bufferedfile.h"

namespace pfs {

// A table of the bytes a fast run takes: true for each one it passes.
using ByteSet = std::array<bool, 256>;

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

    // The fast run: hands the bytes of kPlain that follow in the window to
    // send, one by one, up to the first other byte (left unread); answers
    // how many, and the last of them in *last when there were any.  This
    // is the path of most of a document's bytes.  In a full window the
    // run needs no count of the bytes left: the end mark after it is no
    // byte of kPlain.  (The bytes past a shorter window's are the host's
    // to leave as they are: they are never read.)
    template <const ByteSet& kPlain, typename Send>
    std::int16_t TakePlainRun(Send send, std::uint8_t* last) {
        static_assert(!kPlain[kWindowEndMark], "a fast run must stop at the window's end mark");
        const std::uint8_t* const start = cursor_;
        const std::uint8_t* p = start;
        if (file_->winLen == kWindowSize) {
            if (unread_ <= 0) return 0;
            while (kPlain[*p]) send(*p++);
        } else {
            const std::uint8_t* const end = cursor_ + (unread_ > 0 ? unread_ : 0);
            while (p != end && kPlain[*p]) send(*p++);
        }
        const auto count = static_cast<std::int16_t>(p - start);
        if (count != 0) *last = p[-1];
        cursor_ += count;
        unread_ = static_cast<std::int16_t>(unread_ - count);
        return count;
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

    // The next n bytes in place, when the window holds them (null when it
    // does not); nothing is read.  Skip passes n bytes it held.
    const std::uint8_t* Ahead(std::int16_t n) const { return unread_ >= n ? cursor_ : nullptr; }
    void Skip(std::int16_t n) {
        cursor_ += n;
        unread_ = static_cast<std::int16_t>(unread_ - n);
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
