// The platform's side of decoding a DOS code page: iconv where the C
// library has it, the system's code page tables on Windows.  charset.cpp
// builds the tables from it the same everywhere.
#pragma once

#include <array>
#include <string>

namespace pfshost::decoder {

// Whether this system can decode the code page ("CP850").
bool CanDecode(const char* codePage);

// Each byte of the code page decoded alone into UTF-8, "" where the code
// page defines no character.  Answers false, with why (in words for a
// message), when the code page cannot be decoded at all.
bool DecodeEveryByte(const char* codePage, std::array<std::string, 256>& utf8, std::string& why);

}  // namespace pfshost::decoder
