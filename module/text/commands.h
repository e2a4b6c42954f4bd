// Embedded commands written between stars in the text.
#pragma once
#include <array>
#include <cstdint>
#include "filter/procdata.h"
#include "io/bytecursor.h"

namespace pfs {

inline constexpr std::uint16_t kStar = 0x2A;

// The bytes that every reader sends as they are once a line has text:
// spaces and printable characters, but the star, which may open a command.
constexpr ByteSet MakePlainBytes() {
    ByteSet plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = true;
    plain[kStar] = false;
    return plain;
}
inline constexpr ByteSet kPlainBytes = MakePlainBytes();

inline constexpr int kCommandWords = 18;
inline constexpr int kCommandWordBytes = 9;

// The known command words, numbered from 1 in this order.  Each word ends
// with the character that ends it in the text (a space or a star), which is
// part of the word; entries are padded with zero bytes.
inline constexpr char CommandWordTable[kCommandWords][kCommandWordBytes] = {
    "N*",        // 1  page break; also an answer after 4 or 5
    "NEW ",      // 2  followed by 3: page break
    "PAGE*",     // 3
    "JUSTIFY ",  // 4  followed by 1, 6, 7 or 8
    "JY ",       // 5  as 4
    "YES*",      // 6
    "Y*",        // 7
    "NO*",       // 8
    "PRINTER ",  // 9  the text up to the closing star belongs to it
    "P ",        // 10 as 9
    "CENTER*",   // 11
    "C*",        // 12
    "GRAPH ",    // 13 as 9
    "G ",        // 14 as 9
    "JOIN ",     // 15 as 9
    "J ",        // 16 as 9
    "RIGHT*",    // 17
    "R*",        // 18
};

// Reads one command word (at most 9 bytes) into word (10 bytes); answers its
// number 1..18 in the command word table, or 0.
std::int16_t ScanCommandWord(BufferedFile* file, std::uint8_t* word);
// Called just after a star: true when a command was recognised, its effect
// sent and its text echoed (column advanced), the file after its closing
// star; false when not, the file back where it was.
bool HandleEmbeddedCommand(BufferedFile* file, std::int16_t* column, ProcData* proc);

}  // namespace pfs
