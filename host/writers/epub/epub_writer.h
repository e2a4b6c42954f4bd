// EPUB 3 output, written as the document is read: a reflowable book whose
// content documents (XHTML) take the paragraphs one at a time, with the
// header lines before the body and the footer lines after it, as the text
// and HTML outputs keep them; the style sheet, package and navigation
// documents follow the content (host/writers/epub/epub_package.h).
//
// The body is cut into paragraphs by the OpenDocument output's layout
// (PieceLayout), and paragraphs and runs take classes of its paragraph and
// span styles, named as they are first met.  A new content document
// begins at a page break (for the first 1024) and once one passes 4 MiB,
// at the next paragraph; one endless paragraph stays in one.
#pragma once

#include <iosfwd>
#include <memory>

#include "host/document/assembler.h"
#include "pfshost/options.h"

namespace pfshost {

// The sink writes to out; it throws WriteError when the output fails.
std::unique_ptr<ParagraphSink> MakeEpubWriter(std::ostream& out, const ConvertOptions& options);

}  // namespace pfshost
