// Writes, for every DOS code page the host can decode here, the UTF-8 of
// every byte as the host decodes it (in hexadecimal, one line a byte).
// Built for Linux (iconv) and for Windows (the system's tables), the two
// outputs must be the same.
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "host/vocabulary/charset.h"

int main() {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    for (const std::string& name : pfshost::DosCodePages()) {
        pfshost::CodePage cp;
        std::string error;
        if (!cp.Open(name, error)) {
            std::fprintf(stderr, "codepage_table: %s\n", error.c_str());
            return 1;
        }
        for (int b = 0; b < 256; ++b) {
            std::printf("%s %02X", cp.Name().c_str(), b);
            for (unsigned char c : cp.Utf8(static_cast<std::uint16_t>(b))) std::printf(" %02X", c);
            std::printf("\n");
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
