/*
 * Decodes a code page by passing each of the 256 byte values on its own through one iconv
 * converter to UTF-8, leaving an empty string where a byte does not convert.
 */
#include <iconv.h>

#include <cstdint>

#include "host/platform/codepage_source.h"

namespace pfshost {

namespace {

bool Decode(iconv_t cd, std::uint8_t byte, std::string& out) {
    char in[1] = {static_cast<char>(byte)};
    char buf[8];
    char* inp = in;
    size_t inLeft = 1;
    char* outp = buf;
    size_t outLeft = sizeof buf;
    // Puts the converter back in its initial state, so that nothing left from one byte affects the
    // next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) return false;
    out.assign(buf, static_cast<std::size_t>(outp - buf));
    return !out.empty();
}

}  // namespace

bool IconvCodePage(const char* name, CodePageBytes& bytes) {
    iconv_t cd = iconv_open("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    for (int b = 0; b < 256; ++b) {
        std::string& slot = bytes[static_cast<std::size_t>(b)];
        if (!Decode(cd, static_cast<std::uint8_t>(b), slot)) slot.clear();
    }
    iconv_close(cd);
    return true;
}

}  // namespace pfshost
