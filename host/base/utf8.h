// UTF-8: the one decoder of the host and the converter, and what is built
// on it (checking, repairing, encoding).  Names may hold any bytes; every
// output is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pfshost/text.h"   // ValidUtf8, part of the library's interface

namespace pfshost {

// The length of the well-formed UTF-8 sequence that starts at text[at] (1
// for an ASCII byte) with its code point in cp; 0 when the bytes there
// begin none (a lone continuation byte, an overlong form, a surrogate, past
// U+10FFFF, or cut short).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& cp);

// The form of a sequence alone: a lead byte, its continuation bytes and no
// overlong form, whatever the value (which may be a surrogate or lie past
// U+10FFFF); 0 when the bytes at text[at] have no such form.  For outputs
// that replace such a value whole rather than byte by byte.
std::size_t DecodeUtf8Form(std::string_view text, std::size_t at, char32_t& cp);

// DecodeUtf8 without the code point.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// Text as well-formed UTF-8: every byte that begins no well-formed sequence
// becomes U+FFFD.
std::string WellFormedUtf8(std::string_view text);

// Appends code point cp (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace pfshost
