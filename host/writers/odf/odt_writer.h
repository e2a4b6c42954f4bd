// OpenDocument text output, written as the document is read: a package
// (.odt) or one flat XML document (.fodt), ODF 1.3, with the source's
// provenance in its metadata.
//
// OpenDocument places before the text what only the whole document tells:
// the styles every paragraph and run takes, the header and footer lines
// and the document's facts, which OdfSurvey gathers.  The document is read
// once (odf_one_reading.h): the survey gathers them while the body is
// written and held, and the body goes after them at the end.  Where the
// body cannot be held, the document is read a second time, for
// MakeOdfWriter's sink, which writes the text paragraph by paragraph from
// the complete survey, so that memory does not grow with the document.
#pragma once

#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <vector>

#include "host/document/assembler.h"
#include "pfshost/options.h"
#include "pfshost/document.h"
#include "host/writers/odf/odf_styles.h"

namespace pfshost {

// Raised by a writer that cannot produce its output; the message names the
// cause (the caller adds the file name).
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The page style keeps the room between the header (or footer) and the
// body (HeaderFooterProperties): a paragraph's own margin at the edge of a
// header is not kept by every reader, and would be kept twice by some.
inline constexpr bool kOdfLinesApart = false;

class OdfSurvey final : public ParagraphSink {
public:
    explicit OdfSurvey(const ConvertOptions& options);
    void Put(Block block, IncomingParagraph& paragraph) override { Put(block, paragraph, nullptr); }
    // writer: the one reading's, which takes each body piece in the
    // survey's place and adds its styles to the body's tables as it names
    // them (BodyTables), in the order the survey would; none: the survey
    // adds them.
    void Put(Block block, IncomingParagraph& paragraph, PieceLayout::Visitor* writer);
    bool TakesSpooled() const override { return true; }
    void End(const DocumentFacts& facts) override { End(facts, nullptr); }
    void End(const DocumentFacts& facts, PieceLayout::Visitor* writer);

    // Whether End would give the body a style it has not met (the page
    // break after the last paragraph opens a piece of its own).
    bool EndingAddsBodyStyle() const;

    const DocumentFacts& Facts() const { return facts_; }
    const std::vector<KeptParagraph>& Header() const { return header_; }
    const std::vector<KeptParagraph>& Footer() const { return footer_; }
    // Styles of the header and footer lines (they live with the page
    // style) and of the body.
    const ParagraphStyles& BlockParagraphs() const { return blockParagraphs_; }
    const SpanStyles& BlockSpans() const { return blockSpans_; }
    const ParagraphStyles& BodyParagraphs() const { return bodyParagraphs_; }
    const SpanStyles& BodySpans() const { return bodySpans_; }
    // The body's tables, for the writer that fills them.
    struct Tables {
        ParagraphStyles& paragraphs;
        SpanStyles& spans;
    };
    Tables BodyTables() { return {bodyParagraphs_, bodySpans_}; }

private:
    class Gather;
    const ConvertOptions& options_;
    DocumentFacts facts_;
    std::vector<KeptParagraph> header_, footer_;
    ParagraphStyles blockParagraphs_{"MP"}, bodyParagraphs_{"P"};
    SpanStyles blockSpans_{"MT"}, bodySpans_{"T"};
    PieceLayout layout_;
};

// The second reading's sink: writes the document to out (a package when
// flat is false).  Throws WriteError when the output fails.  survey must
// outlive it, ended with the facts of a whole reading.
std::unique_ptr<ParagraphSink> MakeOdfWriter(std::ostream& out, bool flat, const ConvertOptions& options,
                                             const OdfSurvey& survey);

// Writes a whole document model the same way (both readings go over the
// model).
void WriteOdt(const Document& doc, std::ostream& out, bool flat, const ConvertOptions& options);

// Why a build without the writers' libraries writes no OpenDocument or EPUB:
// kNoOdtMessage of pfshost/format.h.

}  // namespace pfshost
