// The first bytes of an input, as identification and sniffing look at
// them: read until there are enough, the input ends or a read fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pfshost/input.h"

namespace pfshost {

// Up to most bytes from the input's start; fewer when it is shorter or a
// read fails part way (what was read before stays).
std::vector<std::uint8_t> ReadHead(Input& input, std::size_t most);

}  // namespace pfshost
