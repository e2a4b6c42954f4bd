// The code pages as tables, written at build time by
// host/tools/make_codepage_tables from the build machine's iconv into
// codepage_tables.inc, one row of 256 entries per code page it decodes; a
// test compares every entry with that iconv.  Linux builds decode from them
// so that no run asks iconv for each of 256 bytes before its first
// character (a code page's module loaded, its converter opened); the page's
// build because the WebAssembly C library decodes only three of these code
// pages.
#include <cstdint>
#include <cstring>

#include "host/platform/codepage_source.h"

namespace pfshost {

namespace {

// A byte's UTF-8 (at most three bytes: every DOS code page lies in the
// Basic Multilingual Plane) and its length.  The tables hold no pointer,
// so that the library's loader has nothing to relocate in them.
struct Utf8Of {
    std::uint8_t size;
    char bytes[4];
};

struct CodePageTable {
    char name[8];
    Utf8Of bytes[256];
};

constexpr CodePageTable kTables[] = {
#include "codepage_tables.inc"
};

}  // namespace

bool TabledCodePage(const char* name, CodePageBytes& bytes) {
    for (const CodePageTable& t : kTables) {
        if (std::strcmp(t.name, name) != 0) continue;
        for (std::size_t b = 0; b < 256; ++b) bytes[b].assign(t.bytes[b].bytes, t.bytes[b].size);
        return true;
    }
    return false;
}

}  // namespace pfshost
