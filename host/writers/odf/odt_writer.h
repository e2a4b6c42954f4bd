// OpenDocument text output, written as the document is read: a package
// (.odt) or one flat XML document (.fodt), ODF 1.3, with the source's
// provenance in its metadata.
//
// The document is read twice.  The first reading (OdfSurvey) gathers what
// OpenDocument places before the text: the styles every paragraph and run
// will take, the header and footer lines and the document's facts.  The
// second (MakeOdfWriter's sink) writes the text paragraph by paragraph,
// so that memory does not grow with the document.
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

class OdfSurvey final : public ParagraphSink {
public:
    explicit OdfSurvey(const ConvertOptions& options);
    void Put(Block block, IncomingParagraph& paragraph) override;
    bool TakesSpooled() const override { return true; }
    void End(const DocumentFacts& facts) override;

    const DocumentFacts& Facts() const { return facts_; }
    const std::vector<KeptParagraph>& Header() const { return header_; }
    const std::vector<KeptParagraph>& Footer() const { return footer_; }
    // Styles of the header and footer lines (they live with the page
    // style) and of the body.
    const ParagraphStyles& BlockParagraphs() const { return blockParagraphs_; }
    const SpanStyles& BlockSpans() const { return blockSpans_; }
    const ParagraphStyles& BodyParagraphs() const { return bodyParagraphs_; }
    const SpanStyles& BodySpans() const { return bodySpans_; }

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
// outlive it; facts are the survey's, with the input's SHA-256.
std::unique_ptr<ParagraphSink> MakeOdfWriter(std::ostream& out, bool flat, const ConvertOptions& options,
                                             const OdfSurvey& survey);

// Writes a whole document model the same way (both readings go over the
// model).
void WriteOdt(const Document& doc, std::ostream& out, bool flat, const ConvertOptions& options);

// Why a build without the writers' libraries writes no OpenDocument or EPUB:
// kNoOdtMessage of pfshost/format.h.

}  // namespace pfshost
