// EPUB 3 output: a reflowable book of the document, made by libepubgen
// from the document model (host/revenge_replay.h) and packaged here with
// the book's metadata and the source's provenance.
#pragma once

#include <iosfwd>

#include "convert.h"
#include "document.h"

namespace pfshost {

// Writes doc as an EPUB package to out; throws WriteError on failure.
void WriteEpub(const Document& doc, std::ostream& out, const ConvertOptions& options);

}  // namespace pfshost
