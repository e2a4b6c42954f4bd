// Where a document of an image or archive lies (pfshost::SourceOrigin) as
// the bytes the walk of a container sends the batch and the batch sends a
// worker, and back; decoding refuses anything that is not one whole.
#pragma once

#include <string>

#include "pfshost/origin.h"

namespace pfsconv {

std::string EncodeOrigin(const pfshost::SourceOrigin& origin);
bool DecodeOrigin(const std::string& encoded, pfshost::SourceOrigin& origin);

// The same inside a longer message, from at onwards.
void PutOrigin(std::string& out, const pfshost::SourceOrigin& origin);
bool GetOrigin(const std::string& in, std::size_t& at, pfshost::SourceOrigin& origin);

}  // namespace pfsconv
