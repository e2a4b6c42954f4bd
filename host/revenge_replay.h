// The document model as calls of librevenge's text interface, for the
// generators that take them (libepubgen's EPUB): the same page, paragraph
// and span properties as the OpenDocument output.
#pragma once

#include "convert.h"
#include "document.h"

namespace librevenge {
class RVNGTextInterface;
}

namespace pfshost {

void ReplayDocument(librevenge::RVNGTextInterface& out, const Document& doc, const ConvertOptions& options);

}  // namespace pfshost
