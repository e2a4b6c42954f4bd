// Converting an input the host has opened, for ConvertFile, ConvertBytes
// and ReadDocument.
#pragma once

#include <ostream>
#include <string>

#include "pfshost/options.h"
#include "pfshost/results.h"
#include "pfshost/document.h"
#include "host/input/hostfile.h"
#include "host/output/in_place.h"

namespace pfshost {

class ParagraphSink;

// Identifies in, drives the module over it and writes options.format to
// out; with a sink for the paragraphs (model), hands them to it instead
// and writes nothing.  name is the
// input as messages name it; outputName the output as they name it;
// rewrite: whether out may be written again in place (a file of our own).
ConvertResult ConvertSource(InputSource& in, const std::string& name, std::ostream& out,
                            const ConvertOptions& options, ParagraphSink* model,
                            const std::string& outputName = "the output",
                            OutputRewrite rewrite = OutputRewrite::None);

}  // namespace pfshost
