// An output stream buffer that gathers what is written into pieces and
// hands each full piece, and the rest on a flush, to where the bytes go:
// the C interface's callback output and the batch worker's output file.
// The bytes never gather in memory beyond one piece, whatever the
// document's size.  Wholly inline: nothing of it is exported.
#pragma once

#include <cstddef>
#include <streambuf>

namespace pfshost {

class PieceBuffer : public std::streambuf {
public:
    PieceBuffer() { setp(piece_, piece_ + sizeof piece_); }
    PieceBuffer(const PieceBuffer&) = delete;
    PieceBuffer& operator=(const PieceBuffer&) = delete;

protected:
    // Hands size bytes at data on; false when they could not be, after
    // which the stream fails.
    virtual bool Pass(const char* data, std::size_t size) = 0;

    // Hands on what is gathered and starts a new piece.
    bool Drain() {
        const bool passed = Pass(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(piece_, piece_ + sizeof piece_);
        return passed;
    }

    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    char piece_[64 * 1024];
};

}  // namespace pfshost
