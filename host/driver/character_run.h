// The text run a sink is gathering, taken straight from the module's
// character callback: most characters continue the run before them, and
// each then costs a look-up of its UTF-8 and a copy, with no virtual call
// and no check that the stream makes once for the whole reading
// (stream.cpp hands a character here first when the sink offers its run,
// EventSink::Characters, and to the sink's PutChar only when Take refuses
// it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pfshost {

class CharacterRun {
public:
    // The UTF-8 of byte; empty (or longer than four bytes) leaves the byte
    // to the sink's PutChar.
    void SetGlyph(std::uint8_t byte, std::string_view utf8) {
        Glyph& g = glyphs_[byte];
        g = Glyph{};
        if (utf8.size() > sizeof g.bytes) return;
        utf8.copy(g.bytes, utf8.size());
        g.size = static_cast<std::uint8_t>(utf8.size());
    }

    // Whether characters continue a text run now (the sink opens and
    // closes it: an attribute change, a tab or a paragraph's end closes it).
    // Closed, the run takes no text: one comparison tells both.
    void Open() { end_ = kEnd; }
    void Close() { end_ = 0; }
    bool IsOpen() const { return end_ != 0; }

    // Adds ch's UTF-8 to the open run; false, changing nothing, when no
    // run is open, ch is no byte or has no glyph, or the text held is full:
    // the sink's PutChar takes it then.
    bool Take(std::uint16_t ch) {
        if (size_ >= end_ || ch > 0xFF) return false;
        const Glyph& g = glyphs_[ch];
        if (g.size == 0) return false;
        ++taken_;
        std::memcpy(text_ + size_, g.bytes, sizeof g.bytes);
        size_ += g.size;
        return true;
    }

    // What Take gathered since the last Clear.
    std::string_view Text() const { return {text_, size_}; }
    bool Empty() const { return size_ == 0; }
    void Clear() { size_ = 0; }
    // The characters Take has taken since this run was made.
    std::uint64_t Taken() const { return taken_; }

private:
    struct alignas(8) Glyph {
        char bytes[4] = {};
        std::uint8_t size = 0;
    };

    // Past this the next glyph might not fit.
    static constexpr std::size_t kEnd = 256 - sizeof(Glyph::bytes) + 1;

    std::array<Glyph, 256> glyphs_{};
    char text_[256];
    std::size_t size_ = 0;
    std::size_t end_ = 0;   // kEnd while open, else 0
    std::uint64_t taken_ = 0;
};

}  // namespace pfshost
