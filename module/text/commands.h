// Embedded commands written between stars in the text.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

inline constexpr std::uint16_t kStar = 0x2A;

// Reads one command word (at most 9 bytes) into word (10 bytes); answers its
// number 1..18 in the command word table, or 0.
std::int16_t ScanCommandWord(BufferedFile* file, std::uint8_t* word);
// Called just after a star: 1 when a command was recognised, its effect sent
// and its text echoed (column advanced), the file after its closing star;
// 0 when not, the file back where it was.
std::int16_t HandleEmbeddedCommand(BufferedFile* file, std::int16_t* column, ProcData* proc);

}  // namespace pfs
