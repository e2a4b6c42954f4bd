// Which inputs of a batch have an output name that no other input could
// take: the batch gives each document the output name its input's name
// makes, or, when an earlier document took that one, the input's whole
// name with the format's extension; an input whose first name is neither
// of these for any other input gets that name whatever the others turn
// out to be, so that its place can be decided before any input is read.
#pragma once

#include <vector>

#include "inputs.h"
#include "pfshost/convert.h"

namespace pfsconv {

// One flag for each input of the list, in its order.  Names are compared
// by a 64-bit hash of their place below the output directory; two that
// only share a hash are taken as meeting, which only keeps an input from
// being free.
std::vector<bool> FreeOutputNames(const BatchInputs& inputs, pfshost::Format format);

}  // namespace pfsconv
