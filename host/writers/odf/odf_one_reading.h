// OpenDocument text in one reading of the document.  The survey gathers
// the styles and the header and footer lines while the body is written;
// what goes before the body is written once they are all known.
//
// The flat file begins with its metadata (the digest, the truncation),
// known only at the end: its body is held (HeldOutput: the first bytes in
// memory, the rest in a temporary file) and copied after its head.
//
// The package's content.xml holds only the styles before its body, and a
// document mostly shows every style it has early on: its body's first
// kHeldInMemory bytes are held in memory, and from then on the package is
// written into a temporary file, content.xml beginning with the styles
// met so far and deflated while the document is read.  If a style first
// met later, or a different page, would have changed content.xml's head,
// the sink writes nothing and asks for a second reading, as it does when
// its temporary files cannot take what it holds (the temporary files'
// limit) or a long paragraph's spool is to have their room; the second
// reading's writer (MakeOdfWriter) then writes the same bytes from the
// survey, which the caller ends with the first reading's facts.
#pragma once

#include <iosfwd>
#include <memory>

#include "host/document/assembler.h"
#include "host/writers/odf/odt_writer.h"
#include "pfshost/options.h"

namespace pfshost {

// Writes to out (a package unless flat); survey, which it fills, must
// outlive it.  Throws WriteError when the output fails.
std::unique_ptr<ParagraphSink> MakeOdfOneReading(std::ostream& out, bool flat, const ConvertOptions& options,
                                                 OdfSurvey& survey);

}  // namespace pfshost
