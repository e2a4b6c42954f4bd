// Identifying an opened input from its first bytes, for the conversion.
#pragma once

#include <optional>
#include <string>

#include "pfshost/kinds.h"
#include "host/input/hostfile.h"

namespace pfshost {

// Reads the input's first bytes and identifies them; nullopt when they are
// none of the seven kinds (refusal then says why, naming name) or cannot
// be read (then in.Failed()).
std::optional<Identification> IdentifySource(InputSource& in, const std::string& name, std::string& refusal);

}  // namespace pfshost
