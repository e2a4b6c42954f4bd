// Decoding DOS code pages with the system's own tables: each byte alone
// through MultiByteToWideChar, then to UTF-8, read as IBM defines the code
// pages (and as iconv decodes them elsewhere): the C1 controls that some
// tables hand out for bytes a code page leaves undefined count as
// undefined, code page 864's 0x25 is the Arabic percent sign, and code
// page 858, where the system has no table for it, is 850 with the euro
// sign at 0xD5.
#include "host/platform/codepage_source.h"

#include <windows.h>

#include <string_view>

#include "host/platform/windows/wide.h"

namespace pfshost {

namespace {

// "CP850" is Windows code page 850.
UINT Number(const char* codePage) { return static_cast<UINT>(std::stoul(std::string(codePage + 2))); }

constexpr UINT kEuroPage = 858, kEuroBase = 850;
constexpr int kEuroByte = 0xD5;

// The code page whose table is read: 858 falls back to 850.
UINT TableOf(UINT number) {
    return number == kEuroPage && !IsValidCodePage(kEuroPage) ? kEuroBase : number;
}

// Bytes whose character the system's tables give otherwise.
struct Correction {
    UINT codePage;
    int byte;
    const char* utf8;
};
constexpr Correction kCorrections[] = {
    {864, 0x25, "\u066A"},          // ARABIC PERCENT SIGN
};

std::string DecodeByte(UINT table, int b) {
    const char byte = static_cast<char>(b);
    wchar_t wide[4];
    const int n = MultiByteToWideChar(table, MB_ERR_INVALID_CHARS, &byte, 1, wide, 4);
    if (n <= 0) return {};
    if (n == 1 && b >= 0x80 && wide[0] >= 0x80 && wide[0] <= 0x9F) return {};   // a C1 control
    return windows::Utf8(std::wstring(wide, static_cast<std::size_t>(n)));
}

}  // namespace

bool WindowsCodePage(const char* name, CodePageBytes& bytes) {
    const UINT number = Number(name);
    const UINT table = TableOf(number);
    if (!IsValidCodePage(table)) return false;
    for (int b = 0; b < 256; ++b) bytes[static_cast<std::size_t>(b)] = DecodeByte(table, b);
    if (table != number) bytes[kEuroByte] = "\u20AC";
    for (const Correction& c : kCorrections) {
        if (c.codePage == number) bytes[static_cast<std::size_t>(c.byte)] = c.utf8;
    }
    return true;
}

}  // namespace pfshost
