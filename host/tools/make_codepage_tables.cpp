// Writes the rows of host/platform/codepage_tables.cpp: every DOS code
// page that this machine's iconv decodes, byte by byte, each byte's UTF-8
// as its length and its bytes.  A tool of the Linux build (host/
// CMakeLists.txt) and of the page's (web/build.cmake), built with the
// machine's own compiler.
//
//   make_codepage_tables OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>

#include "host/platform/codepage_source.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_codepage_tables OUTPUT\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "// Written by host/tools/make_codepage_tables from this machine's iconv; not to be edited.\n";
    int rows = 0;
    for (const char* name : pfshost::CodePageCandidates()) {
        pfshost::CodePageBytes bytes;
        if (!pfshost::IconvCodePage(name, bytes)) continue;
        ++rows;
        out << "{\"" << name << "\", {\n";
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            if (bytes[b].size() > 3) {
                std::cerr << "make_codepage_tables: iconv decodes byte " << b << " of " << name
                          << " to more than three bytes of UTF-8, which the tables do not hold; "
                             "check this machine's iconv\n";
                return 1;
            }
            out << "{" << bytes[b].size() << ", \"";
            for (unsigned char c : bytes[b]) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out << hex;
            }
            out << "\"}," << ((b % 8 == 7) ? "\n" : " ");
        }
        out << "}},\n";
    }
    out.close();
    if (rows == 0) {
        std::cerr << "make_codepage_tables: this machine's iconv decodes none of the DOS code pages; "
                     "install the C library's converters (on Debian, libc6 has them)\n";
        return 1;
    }
    if (!out) {
        std::cerr << "make_codepage_tables: cannot write " << argv[1] << "; check the build folder\n";
        return 1;
    }
    return 0;
}
