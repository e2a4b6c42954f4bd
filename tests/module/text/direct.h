// Calling the text operations directly on a stream's record and file: a
// ProcData from VwAllocProc, save fields set by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filter/procdata.h"
#include "support/stream.h"

namespace text1test {

using Bytes = std::vector<std::uint8_t>;
using Events = std::vector<std::string>;

inline Bytes Chars(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// n filler bytes that no reader gives a meaning to.
inline Bytes Filler(std::size_t n) { return Bytes(n, 'x'); }

struct Direct {
    explicit Direct(Bytes doc) : s(std::move(doc)) {
        proc = s.proc;
        file = s.file;
    }
    Events Take() { return s.rec.Take(); }

    pfstest::Stream s;
    ProcData* proc = nullptr;
    BufferedFile* file = nullptr;
};

// Events for each character of text, sent with SoPutChar.
inline Events CharsOf(const std::string& text, const char* kind = "Char") {
    Events out;
    for (unsigned char c : text) out.push_back(pfstest::CharEvent(kind, c));
    return out;
}
inline Events operator+(Events a, const Events& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace text1test
