#include "host/base/xml_text.h"

#include "host/base/utf8.h"

namespace pfshost {

namespace {

// XML 1.0 allows neither most C0 controls nor surrogates nor U+FFFE/FFFF.
bool AllowedInXml(char32_t cp) {
    if (cp == 0x09 || cp == 0x0A || cp == 0x0D) return true;
    if (cp < 0x20) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    if (cp == 0xFFFE || cp == 0xFFFF) return false;
    return cp <= 0x10FFFF;
}

// Appends the character at text[i] as XML may hold it (one that cannot
// be read as UTF-8, or that XML does not allow, as U+FFFD) and returns
// how many bytes of text it took.
std::size_t AppendSafeCharacter(std::string& out, std::string_view text, std::size_t i) {
    char32_t cp = 0xFFFD;
    std::size_t length = DecodeUtf8Form(text, i, cp);
    if (length == 0) {
        cp = 0xFFFD;
        length = 1;
    }
    if (!AllowedInXml(cp)) cp = 0xFFFD;
    if (cp == 0xFFFD || length == 1) AppendUtf8(out, cp);
    else out.append(text, i, length);
    return length;
}

}  // namespace

std::string XmlSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Printable ASCII is taken whole, a run at a time.
        std::size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 &&
               static_cast<unsigned char>(text[run]) < 0x80)
            ++run;
        out.append(text, i, run - i);
        i = run;
        if (i < text.size()) i += AppendSafeCharacter(out, text, i);
    }
    return out;
}

void AppendXmlText(std::string& out, std::string_view text) {
    // One pass: runs of printable ASCII that need no entity are appended
    // whole; every other byte opens a character of its own.
    const auto plain = [](unsigned char c) { return c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>'; };
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size() && plain(static_cast<unsigned char>(text[run]))) ++run;
        out.append(text, i, run - i);
        i = run;
        if (i == text.size()) break;
        const char* entity = nullptr;
        switch (text[i]) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '\t': entity = "&#9;"; break;
            case '\n': entity = "&#10;"; break;
            case '\r': entity = "&#13;"; break;
            default: break;
        }
        if (entity != nullptr) {
            out += entity;
            ++i;
            continue;
        }
        // A control or a character past ASCII, as XmlSafe takes it.
        i += AppendSafeCharacter(out, text, i);
    }
}

}  // namespace pfshost
