// Where the bytes of a DOS code page get their UTF-8: tables made at build
// time from the build machine's iconv (codepage_tables.cpp: Linux and the
// page), the system's tables (windows/), or the system's iconv itself
// (posix/: what the tables are written from, by host/tools/).  CodePage
// (vocabulary/charset.h) uses the one the host library is built with.
#pragma once

#include <array>
#include <span>
#include <string>

namespace pfshost {

// Byte b of a code page as UTF-8, "" where the code page leaves b undefined.
using CodePageBytes = std::array<std::string, 256>;

// Each fills bytes for the code page named (a canonical name, "CP850") and
// answers false when it cannot decode that code page.
bool IconvCodePage(const char* name, CodePageBytes& bytes);
bool TabledCodePage(const char* name, CodePageBytes& bytes);
bool WindowsCodePage(const char* name, CodePageBytes& bytes);

// The canonical names of the DOS code pages that -e may offer.
std::span<const char* const> CodePageCandidates();

}  // namespace pfshost
