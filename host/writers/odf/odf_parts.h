// The parts of an OpenDocument text, written by the writer that reads the
// document once (odf_one_reading.h) and by the one that writes it in a
// second reading (odt_writer.h): what goes before the body (the metadata,
// the fonts, the styles the survey gathered), the body's paragraphs as
// XML, and the package's entries after content.xml.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "host/writers/odf/odf_styles.h"
#include "host/writers/odf/odt_writer.h"
#include "host/writers/package/xml_out.h"
#include "host/writers/package/zip_out.h"

namespace pfshost {

inline constexpr const char* kOdfMimeType = "application/vnd.oasis.opendocument.text";

// Where the body's markup goes: the XML writer of the part, or a writer's
// place that holds it until what goes before it is written.
class MarkupOut {
public:
    virtual ~MarkupOut() = default;
    virtual void Raw(std::string_view xml) = 0;
};

class XmlMarkup final : public MarkupOut {
public:
    explicit XmlMarkup(XmlOut& xml) : xml_(xml) {}
    void Raw(std::string_view xml) override { xml_.Raw(xml); }

private:
    XmlOut& xml_;
};

// Output paragraphs as XML, assembled in a buffer and handed on in large
// pieces (a short paragraph in one).  Styles are named from the tables:
// ones a survey filled, or ones the writer fills as it names their styles
// (a piece's as it opens, a run's as its span opens: every style is added
// before it is named, in the order met).
class PieceWriter final : public PieceLayout::Visitor {
public:
    PieceWriter(MarkupOut& out, const ParagraphStyles& paragraphs, const SpanStyles& spans, bool commands)
        : out_(out), paragraphs_(paragraphs), spans_(spans), commands_(commands) {}
    PieceWriter(MarkupOut& out, OdfSurvey::Tables fill, bool commands)
        : out_(out), paragraphs_(fill.paragraphs), spans_(fill.spans), commands_(commands),
          fillParagraphs_(&fill.paragraphs), fillSpans_(&fill.spans) {}

    void Open(const ParagraphStyle& style, const Paragraph&) override;
    void Add(const Run& run, const RunReader&) override;
    void Close() override;

private:
    void OpenSpan(const Run& run);
    void CloseSpan();
    void Text(const std::string& text);

    MarkupOut& out_;
    const ParagraphStyles& paragraphs_;
    const SpanStyles& spans_;
    bool commands_;
    ParagraphStyles* fillParagraphs_ = nullptr;   // the tables it fills, if any
    SpanStyles* fillSpans_ = nullptr;
    std::string buf_;
    std::size_t opened_ = 0;     // buffer size once the paragraph opened
    bool handedOn_ = false;      // part of the paragraph was handed on
    TextSplitter splitter_;
    bool spanOpen_ = false;      // a text span that the next run may continue
    RunKind lastKind_ = RunKind::Text;
    Attributes lastAttrs_;
    RecentStyles<ParagraphStyle, std::string> names_;
    std::uint64_t lastSpanKey_ = ~std::uint64_t{0};
    std::string lastSpanName_;
};

// Gathers the XML writer's small pieces into large writes.
class OstreamSink final : public ByteSink {
public:
    explicit OstreamSink(std::ostream& out);
    bool Write(const char* data, std::size_t size) override;
    bool Flush();
    std::string Error() const override;

private:
    static constexpr std::size_t kSize = std::size_t{1} << 18;
    std::ostream& out_;
    std::string buf_;
};

// What the survey tells and how the page is laid out.
struct OdfPlan {
    const ConvertOptions& options;
    const OdfSurvey& survey;
    PageGeometry page;
};

// content.xml up to its body's first paragraph: the root, the fonts and
// the body's automatic styles, then office:body and office:text open.
void WriteContentHead(XmlOut& xml, const OdfPlan& plan);
// The flat file up to its body's first paragraph: the metadata, every
// style and the page's header and footer lines, then the body open.
void WriteFlatHead(XmlOut& xml, const OdfPlan& plan);
// After content.xml: styles.xml, meta.xml and the manifest, and the
// package's directory.
void FinishPackage(ZipOut& zip, const OdfPlan& plan);

}  // namespace pfshost
