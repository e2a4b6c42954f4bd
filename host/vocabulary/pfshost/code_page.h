// The DOS code page a document's characters are decoded from, as -e names
// it: checking the name, and each byte's character in UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pfshost/export.h"
#include "pfshost/messages.h"

namespace pfshost {

// A 256-entry table from a DOS code page to UTF-8, built once with the
// system's decoder (iconv; Windows' tables; the page's own tables).  The
// bytes that decode as control characters (0x00 to 0x1F and 0x7F) become
// the glyphs DOS showed for them (0x01 a smiling face, 0x0D a note, 0x7F a
// house), which all DOS code pages share; 0x00 becomes a space.  Bytes a
// code page leaves undefined become U+FFFD.
class CodePage {
public:
    // name: "CP437", "cp850", "IBM852", "850", ...  Answers false with a
    // message when the name is no DOS code page this system can decode,
    // advising as advice says.
    PFSHOST_API bool Open(std::string_view name, std::string& error, Advice advice = Advice::CommandLine);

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

}  // namespace pfshost
