// The parts of an EPUB 3 book around its content documents: the container
// file, the style sheet of the paragraph and span classes, the package
// document (metadata with the source's provenance, manifest, spine) and the
// navigation document.  The content documents are numbered from 1; every
// part but the container is written once the content is, since zip entries
// need no order past the media type.
#pragma once

#include <cstddef>
#include <string>

#include "pfshost/options.h"
#include "pfshost/document.h"
#include "host/writers/odf/odf_styles.h"
#include "host/writers/package/zip_out.h"

namespace pfshost {

// The package document's folder, which every name below is relative to.
inline constexpr const char* kEpubFolder = "OEBPS/";
inline constexpr const char* kEpubStyleSheet = "styles/stylesheet.css";

// The zip entry of content document n, and its name from the navigation
// document's folder.
std::string EpubSectionEntry(std::size_t n);
std::string EpubSectionHref(std::size_t n);

void WriteEpubContainer(ZipOut& zip);
void WriteEpubStyleSheet(ZipOut& zip, const ParagraphStyles& paragraphs, const SpanStyles& spans, PageGeometry page);
// The package and navigation documents for sections content documents.
void WriteEpubPackage(ZipOut& zip, const DocumentFacts& facts, const ConvertOptions& options, std::size_t sections);

}  // namespace pfshost
