// Builds test documents of every variant from named fields, so that tests
// say what a document holds rather than typing offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pfstest {

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::string_view text);             // the characters as bytes
Bytes operator+(Bytes a, const Bytes& b);   // concatenation

// DocTypes 1..5: header of 1024 bytes, then the text region.  A header or
// footer text longer than its area in the header is cut to the area; its
// length byte still says the whole size (at most 255).
struct WriteDoc {
    int docType = 1;                 // 1..5 picks signature and version byte
    std::string signature;           // "" = from docType ("WRD PC","WRD PC","IBM   ","TYPE 3","TYPE 4")
    int versionByte = -1;            // byte at 649; -1 = from docType ('1' or '2'; else '1')
    std::uint16_t leftMarginWord = 11, rightMarginWord = 71;   // stored column + 1, at 10 and 12
    std::vector<std::pair<std::uint8_t, std::uint16_t>> tabSlots; // (kind byte, column), slots 0.., at most 78
    std::array<std::string, 4> hfText;      // header 1, header 2, footer 1, footer 2
    std::array<int, 4> hfLength{-1, -1, -1, -1}; // length byte; -1 = hfText size
    std::uint16_t headerAlignWord = 1, footerAlignWord = 1;   // at 822, 824
    std::uint8_t headerAttr = 0, footerAttr = 0;              // at 828, 830
    Bytes beforeText;                // bytes at 1024 before the 0x0C
    Bytes body;                      // everything after the 0x0C, as given (add 0x0E yourself)
    Bytes Build() const;             // the whole file
};

// DocType 6: header of 512 bytes, then the body.
struct FirstChoiceDoc {
    char version = '2';              // byte 18: '3' selects the 3.0 reader; '2'/'3' bitmap ruler, others 99-byte ruler
    std::uint16_t leftMarginWord = 11, rightMarginWord = 71;   // at 0 and 2
    std::array<std::string, 4> hfText;
    std::array<int, 4> hfLength{-1, -1, -1, -1};
    char headerAlign = 'L', footerAlign = 'L';                // at 356, 357
    std::array<char, 2> headerAttrLetters{' ', ' '}, footerAttrLetters{' ', ' '}; // 363-364, 359-360
    std::vector<int> tabColumns;     // stops, encoded in the ruler form the version selects
    Bytes rulerOverride;             // if non-empty: raw bytes at 366 instead
    Bytes body;                      // bytes from 512 on, as given
    Bytes Build() const;
};

Bytes Truncate(Bytes doc, std::size_t size);   // first size bytes

// Whole realistic documents of a kind, for samples, fuzz seeds, benchmarks.
// Bodies are written for the builders' default margins (columns 10 to 70)
// and end with the end-of-text byte 0x0E.
Bytes SampleWriteBody(int docType, std::size_t approxBytes);  // paragraphs of body text in that type's encoding
Bytes SampleFirstChoiceBody(char version, std::size_t approxBytes);

// Offsets of the two header layouts, for tests that poke single bytes.
namespace layout {
inline constexpr std::size_t kWriteHeaderSize = 1024;
inline constexpr std::size_t kWriteSignature = 641;
inline constexpr std::size_t kWriteVersion = 649;
inline constexpr std::array<std::size_t, 4> kWriteHfLength{328, 402, 484, 558};
inline constexpr std::size_t kFirstChoiceHeaderSize = 512;
inline constexpr std::size_t kFirstChoiceSignature = 9;
inline constexpr std::size_t kFirstChoiceVersion = 18;
inline constexpr std::array<std::size_t, 4> kFirstChoiceHfLength{28, 110, 192, 274};
inline constexpr std::size_t kFirstChoiceRuler = 366;
}  // namespace layout

}  // namespace pfstest
