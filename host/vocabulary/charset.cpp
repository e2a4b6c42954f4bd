#include "host/vocabulary/charset.h"

#include <cctype>

#include "host/base/printable.h"
#include "host/platform/codepage_source.h"

// Linux and WebAssembly builds decode from tables made at build time from
// the build machine's iconv, the Windows build with the system's tables;
// a build without either asks the system's iconv.  PFSHOST_NO_DECODER says, for a message, why a code page cannot
// be decoded.
#ifdef PFSHOST_CODEPAGE_TABLES
#define PFSHOST_LOAD_CODEPAGE TabledCodePage
#define PFSHOST_NO_DECODER "this build's code page tables hold none for it"
#elif defined(_WIN32)
#define PFSHOST_LOAD_CODEPAGE WindowsCodePage   // windows/charset.cpp
#define PFSHOST_NO_DECODER "Windows has no code page table for it"
#else
#define PFSHOST_LOAD_CODEPAGE IconvCodePage
#define PFSHOST_NO_DECODER "iconv has no converter for it"
#endif

namespace pfshost {

namespace {

constexpr const char* kCandidates[] = {
    "CP437", "CP737", "CP775", "CP850", "CP852", "CP855", "CP857", "CP858",
    "CP860", "CP861", "CP862", "CP863", "CP864", "CP865", "CP866", "CP869",
};

// What DOS showed for the control bytes 0x00 to 0x1F, and for 0x7F.
constexpr const char* kControlGlyphs[32] = {
    " ",  "\u263A", "\u263B", "\u2665", "\u2666", "\u2663", "\u2660", "\u2022",
    "\u25D8", "\u25CB", "\u25D9", "\u2642", "\u2640", "\u266A", "\u266B", "\u263C",
    "\u25BA", "\u25C4", "\u2195", "\u203C", "\u00B6", "\u00A7", "\u25AC", "\u21A8",
    "\u2191", "\u2193", "\u2192", "\u2190", "\u221F", "\u2194", "\u25B2", "\u25BC",
};
constexpr const char* kDeleteGlyph = "\u2302";

}  // namespace

std::span<const char* const> CodePageCandidates() { return kCandidates; }

std::string CanonicalCodePage(std::string_view name) {
    std::string up;
    for (char c : name) {
        if (c == '-' || c == '_' || c == ' ') continue;
        up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::string digits;
    if (up.starts_with("CP")) digits = up.substr(2);
    else if (up.starts_with("IBM")) digits = up.substr(3);
    else if (up.starts_with("DOS")) digits = up.substr(3);
    else digits = up;
    for (const char* c : kCandidates) {
        if (digits == std::string_view(c).substr(2)) return c;
    }
    return {};
}

std::vector<std::string> DosCodePages() {
    std::vector<std::string> names;
    CodePageBytes bytes;
    for (const char* c : kCandidates) {
        if (PFSHOST_LOAD_CODEPAGE(c, bytes)) names.emplace_back(c);
    }
    return names;
}

namespace {

// Where the code pages this system decodes are listed: pfsconv's option,
// or for a program the list itself.
std::string CodePagesRemedy(Advice advice) {
    if (advice == Advice::CommandLine) return "see --list-encodings";
    std::string list;
    for (const std::string& page : DosCodePages()) list += (list.empty() ? "" : ", ") + page;
    return "give one this system decodes: " + list;
}

}  // namespace

bool CodePage::Open(std::string_view name, std::string& error, Advice advice) {
    const std::string canonical = CanonicalCodePage(name);
    if (canonical.empty()) {
        error = "'" + PrintableName(name) + "' is not a DOS code page pfsconv knows; " + CodePagesRemedy(advice);
        return false;
    }
    CodePageBytes bytes;
    if (!PFSHOST_LOAD_CODEPAGE(canonical.c_str(), bytes)) {
        error = "this system cannot decode " + canonical + " (" PFSHOST_NO_DECODER "); " + CodePagesRemedy(advice);
        return false;
    }
    for (int b = 0; b < 256; ++b) {
        std::string& slot = table_[static_cast<std::size_t>(b)];
        if (b < 0x20) {
            slot = kControlGlyphs[b];
        } else if (b == 0x7F) {
            slot = kDeleteGlyph;
        } else if (bytes[static_cast<std::size_t>(b)].empty()) {
            slot = "\xEF\xBF\xBD";
        } else {
            slot = std::move(bytes[static_cast<std::size_t>(b)]);
        }
    }
    name_ = canonical;
    return true;
}

}  // namespace pfshost
