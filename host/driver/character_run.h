// The text a sink is gathering, taken straight from the module's character
// callback: every character that has a glyph goes in at the cost of a
// look-up of its UTF-8 and a copy, with no virtual call and no check that
// the stream makes once for the whole reading (stream.cpp hands a
// character here first when the sink offers its run, EventSink::Characters,
// and to the sink's PutChar only when Take refuses it).  The sink takes the
// gathered text out before anything else changes what it belongs to (an
// attribute, a tab, a paragraph's end).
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

    // From now on the run takes nothing (its sink failed): every character
    // goes to the stream's ordinary path, which drops it.
    void Refuse() { size_ = kEnd; }

    // Adds ch's UTF-8 to the text held; false, changing nothing, when ch is
    // no byte or has no glyph, or the text held is full: the sink's PutChar
    // takes it then.
    bool Take(std::uint16_t ch) {
        if (size_ >= kEnd || ch > 0xFF) return false;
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
    char text_[256] = {};
    std::size_t size_ = 0;
    std::uint64_t taken_ = 0;
};

}  // namespace pfshost
