// The document model as calls of librevenge's text interface, for the
// generators that take them (libepubgen's EPUB): the page, paragraph and
// span properties of the OpenDocument output, with the header lines
// before the body and the footer lines after it, as the text and HTML
// outputs keep them.
#pragma once

#include "convert.h"
#include "document.h"

namespace librevenge {
class RVNGPropertyList;
class RVNGTextInterface;
}

namespace pfshost {

// metadata goes to setDocumentMetaData.
void ReplayDocument(librevenge::RVNGTextInterface& out, const Document& doc, const ConvertOptions& options,
                    const librevenge::RVNGPropertyList& metadata);

}  // namespace pfshost
