/*
 * Writes an OpenDocument file in two passes over the same paragraphs. In the first, OdfSurvey
 * fills the style tables and keeps the header and footer lines and the facts. In the second,
 * OdfWriter writes what comes before the text from that survey, then the body as each paragraph
 * arrives. Each pass runs the body through its own PieceLayout, built from the same options. The
 * survey must have had its End before a writer is made from it, since the writer's constructor
 * already reads the facts.
 */
#include "host/writers/odf/odt_writer.h"

#include <optional>
#include <ostream>
#include <string>

#include "host/writers/odf/odf_parts.h"
#include "host/writers/package/xml_out.h"
#include "host/writers/package/zip_out.h"

namespace pfshost {

namespace {

// Writes the document from a complete survey, the body as it is read.
class OdfWriter final : public ParagraphSink {
public:
    OdfWriter(std::ostream& out, bool flat, const ConvertOptions& options, const OdfSurvey& survey)
        : out_(out), flat_(flat), plan_{options, survey, PageFor(survey.Facts())},
          layout_(KeepsCommands(options)) {}

    // Each object here is built on the one before: sink or zip entry, then xml_, then markup_,
    // then body_. The head has to be out before the first Put.
    void Begin(const DocumentFacts&) override {
        if (flat_) {
            sink_ = std::make_unique<OstreamSink>(out_);
            xml_ = std::make_unique<XmlOut>(*sink_);
            WriteFlatHead(*xml_, plan_);
        } else {
            zip_ = std::make_unique<ZipOut>(out_);
            // ODF wants this entry first and uncompressed, so that a reader can tell the file type
            // from the leading bytes.
            zip_->Add("mimetype", kOdfMimeType, true);
            xml_ = std::make_unique<XmlOut>(zip_->Open("content.xml", plan_.survey.Facts().fileSize > kZip64FromInput));
            WriteContentHead(*xml_, plan_);
        }
        markup_.emplace(*xml_);
        body_.emplace(*markup_, plan_.survey.BodyParagraphs(), plan_.survey.BodySpans(), KeepsCommands(plan_.options));
    }

    void Put(Block block, IncomingParagraph& paragraph) override {
        // Header and footer lines are passed over, because the survey already holds them.
        if (block == Block::Body) layout_.Body(paragraph.Properties(), paragraph.Runs(), *body_);
    }
    bool TakesSpooled() const override { return true; }

    void End(const DocumentFacts&) override {
        // Finish can still give out a last piece, so it comes before the XML is closed.
        layout_.Finish(*body_);
        xml_->Finish();
        xml_.reset();
        if (flat_) {
            if (!sink_->Flush()) throw WriteError(sink_->Error());
            return;
        }
        zip_->CloseEntry();
        FinishPackage(*zip_, plan_);
    }

private:
    std::ostream& out_;
    bool flat_;
    OdfPlan plan_;
    PieceLayout layout_;
    std::unique_ptr<ZipOut> zip_;
    std::unique_ptr<OstreamSink> sink_;
    // Declared after zip_ and sink_ and so destroyed before them: freeing the XML writer may still
    // push buffered bytes into either.
    std::unique_ptr<XmlOut> xml_;
    std::optional<XmlMarkup> markup_;
    std::optional<PieceWriter> body_;
};

}  // namespace

// The survey's visitor: every piece's style and its runs' styles.
class OdfSurvey::Gather final : public PieceLayout::Visitor {
public:
    Gather(ParagraphStyles& paragraphs, SpanStyles& spans, bool commands)
        : paragraphs_(paragraphs), spans_(spans), commands_(commands) {}
    void Open(const ParagraphStyle& style, const Paragraph&) override { paragraphs_.Add(style); }
    void Add(const Run& run, const RunReader&) override {
        if (SpanOf(run, commands_, span_)) spans_.Add(span_);
    }
    void Close() override {}

private:
    ParagraphStyles& paragraphs_;
    SpanStyles& spans_;
    bool commands_;
    SpanStyle span_;
};

OdfSurvey::OdfSurvey(const ConvertOptions& options) : options_(options), layout_(KeepsCommands(options)) {}

void OdfSurvey::Put(Block block, IncomingParagraph& paragraph, PieceLayout::Visitor* writer) {
    switch (block) {
        case Block::Header: header_.push_back(paragraph.Keep()); break;
        case Block::Footer: footer_.push_back(paragraph.Keep()); break;
        case Block::Body: {
            // Made anew for each paragraph, which loses nothing: what must last is in the tables
            // and in layout_.
            Gather body(bodyParagraphs_, bodySpans_, KeepsCommands(options_));
            layout_.Body(paragraph.Properties(), paragraph.Runs(), writer != nullptr ? *writer : body);
            break;
        }
    }
}

void OdfSurvey::End(const DocumentFacts& facts, PieceLayout::Visitor* writer) {
    facts_ = facts;
    Gather body(bodyParagraphs_, bodySpans_, KeepsCommands(options_));
    layout_.Finish(writer != nullptr ? *writer : body);
    // Without headers the block tables stay empty, though the lines themselves were kept.
    if (!options_.headers) return;
    Gather block(blockParagraphs_, blockSpans_, KeepsCommands(options_));
    layout_.Block(header_, true, kOdfLinesApart, block);
    layout_.Block(footer_, false, kOdfLinesApart, block);
}

bool OdfSurvey::EndingAddsBodyStyle() const {
    for (const ParagraphStyle& style : layout_.EndingStyles())
        if (bodyParagraphs_.WouldAdd(style)) return true;
    return false;
}

std::unique_ptr<ParagraphSink> MakeOdfWriter(std::ostream& out, bool flat, const ConvertOptions& options,
                                             const OdfSurvey& survey) {
    return std::make_unique<OdfWriter>(out, flat, options, survey);
}

void WriteOdt(const Document& doc, std::ostream& out, bool flat, const ConvertOptions& options) {
    auto feed = [&doc](ParagraphSink& sink) {
        sink.Begin(doc.facts);
        for (const auto& [block, lines] : {std::pair{Block::Header, &doc.header}, std::pair{Block::Footer, &doc.footer},
                                           std::pair{Block::Body, &doc.body}}) {
            // Hands over a copy, so the model is still whole for the second pass.
            for (const Paragraph& p : *lines) sink.Put(block, Paragraph(p));
        }
        sink.End(doc.facts);
    };
    OdfSurvey survey(options);
    feed(survey);
    // The writer is made only now, after the first feed has ended the survey.
    feed(*MakeOdfWriter(out, flat, options, survey));
}

}  // namespace pfshost
