// Converting an input the host has opened, for ConvertFile, ConvertBytes
// and ReadDocument.
#pragma once

#include <ostream>
#include <string>

#include "convert.h"
#include "document.h"
#include "hostfile.h"

namespace pfshost {

// Identifies in, drives the module over it and writes options.format to
// out; with a model, fills it instead and writes nothing.  name is the
// input as messages name it; outputName the output as they name it.
ConvertResult ConvertSource(InputSource& in, const std::string& name, std::ostream& out,
                            const ConvertOptions& options, Document* model,
                            const std::string& outputName = "the output");

}  // namespace pfshost
