// Decoding the module's characters (DOS code page bytes) into UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pfshost {

// A 256-entry table from a DOS code page to UTF-8, built once with iconv.
// The bytes that iconv decodes as control characters (0x00 to 0x1F and
// 0x7F) become the glyphs DOS showed for them (0x01 a smiling face, 0x0D a
// note, 0x7F a house), which all DOS code pages share; 0x00 becomes a
// space.  Bytes a code page leaves undefined become U+FFFD.
class CodePage {
public:
    // name: "CP437", "cp850", "IBM852", "850", ...  Answers false with a
    // message when the name is no DOS code page this system can decode.
    bool Open(std::string_view name, std::string& error);

    const std::string& Name() const { return name_; }   // canonical, "CP850"
    // The character as UTF-8; values above 0xFF (never a character) give
    // U+FFFD.
    std::string_view Utf8(std::uint16_t ch) const {
        return ch < 256 ? std::string_view(table_[ch]) : std::string_view("\xEF\xBF\xBD");
    }

private:
    std::string name_;
    std::array<std::string, 256> table_;
};

// The DOS code pages -e offers, canonical names, those that this system
// can decode.
std::vector<std::string> DosCodePages();

// The canonical name of a code page name ("cp850", "IBM850", "850" give
// "CP850"); "" when it names none of DosCodePages' candidates.
std::string CanonicalCodePage(std::string_view name);

}  // namespace pfshost
