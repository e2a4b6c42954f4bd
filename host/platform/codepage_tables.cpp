// The code pages as tables, written at build time by
// host/tools/make_codepage_tables from the build machine's iconv into
// codepage_tables.inc, one row of 256 entries per code page it decodes; a
// test compares every entry with that iconv.  Linux builds decode from them
// so that no run asks iconv for each of 256 bytes before its first
// character (a code page's module loaded, its converter opened); the page's
// build because the WebAssembly C library decodes only three of these code
// pages.
#include <cstring>
#include <string_view>

#include "host/platform/codepage_source.h"

namespace pfshost {

namespace {

using namespace std::string_view_literals;

struct CodePageTable {
    const char* name;
    std::string_view bytes[256];
};

constexpr CodePageTable kTables[] = {
#include "codepage_tables.inc"
};

}  // namespace

bool TabledCodePage(const char* name, CodePageBytes& bytes) {
    for (const CodePageTable& t : kTables) {
        if (std::strcmp(t.name, name) != 0) continue;
        for (std::size_t b = 0; b < 256; ++b) bytes[b] = std::string(t.bytes[b]);
        return true;
    }
    return false;
}

}  // namespace pfshost
