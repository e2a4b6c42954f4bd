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

// Goes over text as XmlSafe does, handing each piece of safe UTF-8 (a run
// of printable ASCII, or one other character) to take.
template <class Take>
void ForEachSafePiece(std::string_view text, Take take) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 &&
               static_cast<unsigned char>(text[run]) < 0x80) {
            ++run;
        }
        if (run > i) {
            take(text.substr(i, run - i));
            i = run;
            continue;
        }
        char32_t cp = 0xFFFD;
        std::size_t length = DecodeUtf8Form(text, i, cp);
        if (length == 0) {
            cp = 0xFFFD;
            length = 1;
        }
        if (!AllowedInXml(cp)) cp = 0xFFFD;
        if (cp == 0xFFFD || length == 1) {
            std::string one;
            AppendUtf8(one, cp);
            take(std::string_view(one));
        } else {
            take(text.substr(i, length));
        }
        i += length;
    }
}

}  // namespace

std::string XmlSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachSafePiece(text, [&out](std::string_view piece) { out += piece; });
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
        char32_t cp = 0xFFFD;
        std::size_t length = DecodeUtf8Form(text, i, cp);
        if (length == 0) {
            cp = 0xFFFD;
            length = 1;
        }
        if (!AllowedInXml(cp)) cp = 0xFFFD;
        if (cp == 0xFFFD || length == 1) AppendUtf8(out, cp);
        else out.append(text, i, length);
        i += length;
    }
}

}  // namespace pfshost
