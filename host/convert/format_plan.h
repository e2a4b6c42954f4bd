// What converting into each format does: whether it records its input,
// runs LibreOffice, and which writer
// takes the paragraphs.  The names and extensions of the formats are the
// vocabulary's (pfshost/format.h); this is the pipeline's side.
#pragma once

#include "pfshost/format.h"

namespace pfshost {

// When the writer first needs the input's digest.  The reading that feeds
// the module takes it when the writer needs it only at the end.
enum class DigestNeed {
    None,
    AtBegin,   // in what it writes first (the trace's first record)
    AtEnd,     // once the document is read (HTML's head, written last; ODF's metadata; EPUB's package document)
};

// What takes the paragraphs (or, for the trace, the events).
enum class PlanWriter {
    None,       // nothing: the paragraphs go to the caller's model
    Text,
    Markdown,
    Html,
    Trace,      // the JSON trace, from the events; the paragraphs are only counted
    Odf,        // an ODT package
    FlatOdf,    // one flat XML file (FODT)
    Epub,
};

struct FormatPlan {
    // Records the input: a streamed input is first read as far as the
    // document goes, so that its size is known before the output begins.
    bool recordsInput = false;
    // Carries the input's SHA-256 in its provenance.
    DigestNeed digest = DigestNeed::None;
    // The writer leaves the digest's place in what it writes first, at the
    // digest's fixed width, and fills it in at the end: where the output
    // can be written again in place (output/in_place.h) the digest it
    // needs AtBegin is taken in the writing reading itself.
    bool digestInPlace = false;
    // The writer's output is an ODT that LibreOffice converts (PDF, DOCX).
    bool office = false;
    // Embedded-command text is written unless the options say otherwise:
    // not on the printed page, where a reader expects what the command
    // did (the new page), not the command.
    bool commands = true;
    PlanWriter writer = PlanWriter::None;
};

// The plan of a conversion into format.
const FormatPlan& PlanFor(Format format);
// The plan of a reading into a model (ReadDocument): the input's size is
// recorded, nothing is written.
const FormatPlan& ModelPlan();

}  // namespace pfshost
