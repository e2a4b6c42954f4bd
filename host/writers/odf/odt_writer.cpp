#include "host/writers/odf/odt_writer.h"

#include <ostream>
#include <string>

#include "host/document/provenance.h"
#include "host/writers/package/xml_out.h"
#include "host/writers/package/zip_out.h"

namespace pfshost {

namespace {

constexpr const char* kMimeType = "application/vnd.oasis.opendocument.text";
constexpr const char* kVersion = "1.3";
// The page style every page takes, with the header and footer.
constexpr const char* kMasterPage = "Standard";
constexpr const char* kPageLayout = "pm1";
// The page layout keeps the room between the header (or footer) and the
// body (HeaderFooterProperties): a paragraph's own margin at the edge of a
// header is not kept by every reader, and would be kept twice by some.
constexpr bool kLinesApart = false;

// The namespaces a part uses, on its root element.
void Namespaces(XmlOut& xml, bool meta) {
    xml.Attr("xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    xml.Attr("xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0");
    xml.Attr("xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0");
    xml.Attr("xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
    xml.Attr("xmlns:svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
    if (meta) {
        xml.Attr("xmlns:dc", "http://purl.org/dc/elements/1.1/");
        xml.Attr("xmlns:meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0");
    }
    xml.Attr("office:version", kVersion);
}

void Element(XmlOut& xml, const char* name, const std::string& text) {
    xml.Start(name);
    xml.Text(text);
    xml.End();
}

// office:meta: the maker, a reproducible date when one is given, and the
// source's provenance as user-defined metadata.
void Meta(XmlOut& xml, const ConvertOptions& options, const DocumentFacts& facts) {
    xml.Start("office:meta");
    Element(xml, "meta:generator", GeneratorOf(options));
    Element(xml, "dc:title", facts.fileName);
    if (const auto date = SourceDate()) {
        Element(xml, "meta:creation-date", *date);
        Element(xml, "dc:date", *date);
    }
    for (const ProvenanceItem& item : ProvenanceOf(facts, options.origin)) {
        xml.Start("meta:user-defined");
        xml.Attr("meta:name", item.name);
        switch (item.type) {
            case ProvenanceItem::Type::String: xml.Attr("meta:value-type", "string"); break;
            case ProvenanceItem::Type::Number: xml.Attr("meta:value-type", "float"); break;
            case ProvenanceItem::Type::Boolean: xml.Attr("meta:value-type", "boolean"); break;
        }
        xml.Text(item.value);
        xml.End();
    }
    xml.End();
}

// The fixed-pitch font, declared as such so that a reader that lacks it
// substitutes another monospaced face.
void FontFaces(XmlOut& xml) {
    xml.Start("office:font-face-decls");
    xml.Start("style:font-face");
    xml.Attr("style:name", kFixedPitchFont);
    xml.Attr("svg:font-family", kFixedPitchFont);
    xml.Attr("style:font-family-generic", "modern");
    xml.Attr("style:font-pitch", "fixed");
    xml.End();
    xml.End();
}

void CommonStyles(XmlOut& xml) {
    xml.Start("office:styles");
    xml.Start("style:default-style");
    xml.Attr("style:family", "paragraph");
    xml.Start("style:paragraph-properties");
    xml.Attr("style:line-break", "strict");
    xml.Attr("style:punctuation-wrap", "hanging");
    xml.Attr("style:tab-stop-distance", "0.5in");
    xml.Attr("style:text-autospace", "ideograph-alpha");
    xml.Attr("style:use-window-font-color", "true");
    xml.Attr("style:writing-mode", "page");
    xml.End();
    xml.End();
    xml.Start("style:style");
    xml.Attr("style:name", "Standard");
    xml.Attr("style:family", "paragraph");
    xml.Attr("style:class", "text");
    xml.End();
    xml.End();
}

void Styles(XmlOut& xml, const ParagraphStyles& paragraphs, const SpanStyles& spans, PageGeometry page) {
    for (std::size_t i = 0; i < paragraphs.Size(); ++i) WriteParagraphStyle(xml, paragraphs.NameAt(i), paragraphs.At(i), page);
    for (std::size_t i = 0; i < spans.Size(); ++i) WriteSpanStyle(xml, spans.NameAt(i), spans.At(i));
}

// Whether run continues the run before it (a long run spooled in parts):
// the paragraph held whole would have them as one run, and one span.
bool Continues(RunKind kind, const Attributes& attrs, const Run& run) {
    return run.kind == kind && kind != RunKind::Tab && kind != RunKind::PageBreak && run.attrs == attrs;
}

// Output paragraphs as XML, assembled in a buffer and handed to the XML
// writer in large pieces (a short paragraph in one).
class PieceWriter final : public PieceLayout::Visitor {
public:
    PieceWriter(XmlOut& xml, const ParagraphStyles& paragraphs, const SpanStyles& spans, bool commands)
        : xml_(xml), paragraphs_(paragraphs), spans_(spans), commands_(commands) {}

    void Open(const ParagraphStyle& style, const Paragraph&) override {
        // Paragraphs mostly take the style of the one before.
        if (!haveStyle_ || !(style == lastStyle_)) {
            lastStyle_ = style;
            lastStyleName_ = paragraphs_.Name(style);
            haveStyle_ = true;
        }
        buf_ += "<text:p text:style-name=\"";
        buf_ += lastStyleName_;
        buf_ += "\">";
        opened_ = buf_.size();
        handedOn_ = false;
        splitter_ = TextSplitter();
        spanOpen_ = false;
    }

    void Add(const Run& run, const RunReader&) override {
        if (spanOpen_ && Continues(lastKind_, lastAttrs_, run)) {
            Text(run.text);
        } else {
            CloseSpan();
            OpenSpan(run);
        }
        lastKind_ = run.kind;
        lastAttrs_ = run.attrs;
        if (buf_.size() >= kHandOnAt) {
            xml_.Raw(buf_);
            buf_.clear();
            handedOn_ = true;
        }
    }

    void Close() override {
        CloseSpan();
        if (!handedOn_ && buf_.size() == opened_) {
            buf_.back() = '/';
            buf_ += '>';
        } else {
            buf_ += "</text:p>";
        }
        xml_.Raw(buf_);
        buf_.clear();
    }

private:
    // What the buffer holds at most before it goes to the XML writer,
    // besides one run's text.
    static constexpr std::size_t kHandOnAt = std::size_t{1} << 16;

    // The text of a run as XML.
    class Pieces final : public TextPieces {
    public:
        explicit Pieces(std::string& buf) : buf_(buf) {}
        void Chars(std::string_view text) override { AppendXmlText(buf_, text); }
        void Spaces(std::size_t count) override {
            if (count == 1) {
                buf_ += "<text:s/>";
                return;
            }
            buf_ += "<text:s text:c=\"";
            buf_ += std::to_string(count);
            buf_ += "\"/>";
        }
        void Tab() override { buf_ += "<text:tab/>"; }
        void LineBreak() override { buf_ += "<text:line-break/>"; }

    private:
        std::string& buf_;
    };

    void OpenSpan(const Run& run) {
        SpanStyle span;
        if (!SpanOf(run, commands_, span)) return;
        const std::uint64_t key = span.Key();
        if (key != lastSpanKey_) {
            lastSpanKey_ = key;
            lastSpanName_ = spans_.Name(span);
        }
        buf_ += "<text:span text:style-name=\"";
        buf_ += lastSpanName_;
        buf_ += "\">";
        if (run.kind == RunKind::Tab) {
            buf_ += "<text:tab/></text:span>";
            splitter_.SetLeadingSpace(false);
            return;
        }
        spanOpen_ = true;
        Text(run.text);
    }

    void CloseSpan() {
        if (!spanOpen_) return;
        Pieces pieces(buf_);
        splitter_.Flush(pieces);
        buf_ += "</text:span>";
        spanOpen_ = false;
    }

    void Text(const std::string& text) {
        Pieces pieces(buf_);
        splitter_.Add(text, pieces);
    }

    XmlOut& xml_;
    const ParagraphStyles& paragraphs_;
    const SpanStyles& spans_;
    bool commands_;
    std::string buf_;
    std::size_t opened_ = 0;     // buffer size once the paragraph opened
    bool handedOn_ = false;      // part of the paragraph went to the XML writer
    TextSplitter splitter_;
    bool spanOpen_ = false;      // a text span that the next run may continue
    RunKind lastKind_ = RunKind::Text;
    Attributes lastAttrs_;
    bool haveStyle_ = false;
    ParagraphStyle lastStyle_;
    std::string lastStyleName_;
    std::uint64_t lastSpanKey_ = ~std::uint64_t{0};
    std::string lastSpanName_;
};

// The page style with the header and footer lines.
void MasterStyles(XmlOut& xml, const OdfSurvey& survey, bool headers, bool commands) {
    xml.Start("office:master-styles");
    xml.Start("style:master-page");
    xml.Attr("style:name", kMasterPage);
    xml.Attr("style:page-layout-name", kPageLayout);
    PieceWriter lines(xml, survey.BlockParagraphs(), survey.BlockSpans(), commands);
    const PieceLayout layout(commands);
    for (const bool header : {true, false}) {
        const auto& block = header ? survey.Header() : survey.Footer();
        if (!headers || block.empty()) continue;
        xml.Start(header ? "style:header" : "style:footer");
        layout.Block(block, header, kLinesApart, lines);
        xml.End();
    }
    xml.End();
    xml.End();
}

// Gathers the XML writer's small pieces into large writes.
class OstreamSink final : public ByteSink {
public:
    explicit OstreamSink(std::ostream& out) : out_(out) { buf_.reserve(kSize); }
    ~OstreamSink() override = default;
    bool Write(const char* data, std::size_t size) override {
        if (buf_.size() + size > kSize && !Flush()) return false;
        if (size >= kSize) return static_cast<bool>(out_.write(data, static_cast<std::streamsize>(size)));
        buf_.append(data, size);
        return true;
    }
    bool Flush() {
        const bool ok = static_cast<bool>(out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size())));
        buf_.clear();
        return ok;
    }
    std::string Error() const override {
        return "the output refused the document; check that the disk or device is not full and accepts writing";
    }

private:
    static constexpr std::size_t kSize = std::size_t{1} << 18;
    std::ostream& out_;
    std::string buf_;
};

class OdfWriter final : public ParagraphSink {
public:
    OdfWriter(std::ostream& out, bool flat, const ConvertOptions& options, const OdfSurvey& survey)
        : out_(out), flat_(flat), options_(options), survey_(survey), page_(PageFor(survey.Facts())),
          layout_(KeepsCommands(options)) {}

    void Begin(const DocumentFacts&) override {
        if (flat_) {
            sink_ = std::make_unique<OstreamSink>(out_);
            xml_ = std::make_unique<XmlOut>(*sink_);
            xml_->Start("office:document");
            Namespaces(*xml_, true);
            xml_->Attr("office:mimetype", kMimeType);
            Meta(*xml_, options_, survey_.Facts());
            FontFaces(*xml_);
            CommonStyles(*xml_);
            xml_->Start("office:automatic-styles");
            WritePageLayout(*xml_, kPageLayout, page_);
            Styles(*xml_, survey_.BlockParagraphs(), survey_.BlockSpans(), page_);
            Styles(*xml_, survey_.BodyParagraphs(), survey_.BodySpans(), page_);
            xml_->End();
            MasterStyles(*xml_, survey_, options_.headers, KeepsCommands(options_));
        } else {
            zip_ = std::make_unique<ZipOut>(out_);
            zip_->Add("mimetype", kMimeType, true);
            xml_ = std::make_unique<XmlOut>(zip_->Open("content.xml", survey_.Facts().fileSize > kZip64FromInput));
            xml_->Start("office:document-content");
            Namespaces(*xml_, false);
            FontFaces(*xml_);
            xml_->Start("office:automatic-styles");
            Styles(*xml_, survey_.BodyParagraphs(), survey_.BodySpans(), page_);
            xml_->End();
        }
        xml_->Start("office:body");
        xml_->Start("office:text");
        body_ = std::make_unique<PieceWriter>(*xml_, survey_.BodyParagraphs(), survey_.BodySpans(), KeepsCommands(options_));
    }

    void Put(Block block, IncomingParagraph& paragraph) override {
        if (block == Block::Body) layout_.Body(paragraph.Properties(), paragraph.Runs(), *body_);
    }
    bool TakesSpooled() const override { return true; }

    void End(const DocumentFacts&) override {
        layout_.Finish(*body_);
        xml_->Finish();
        xml_.reset();
        if (flat_) {
            if (!sink_->Flush()) throw WriteError(sink_->Error());
            return;
        }
        zip_->CloseEntry();
        Part("styles.xml", [&](XmlOut& xml) {
            xml.Start("office:document-styles");
            Namespaces(xml, false);
            FontFaces(xml);
            CommonStyles(xml);
            xml.Start("office:automatic-styles");
            WritePageLayout(xml, kPageLayout, page_);
            Styles(xml, survey_.BlockParagraphs(), survey_.BlockSpans(), page_);
            xml.End();
            MasterStyles(xml, survey_, options_.headers, KeepsCommands(options_));
        });
        Part("meta.xml", [&](XmlOut& xml) {
            xml.Start("office:document-meta");
            Namespaces(xml, true);
            Meta(xml, options_, survey_.Facts());
        });
        Part("META-INF/manifest.xml", [&](XmlOut& xml) {
            xml.Start("manifest:manifest");
            xml.Attr("xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
            xml.Attr("manifest:version", kVersion);
            auto entry = [&](const char* path, const char* type) {
                xml.Start("manifest:file-entry");
                xml.Attr("manifest:full-path", path);
                if (std::string_view(path) == "/") xml.Attr("manifest:version", kVersion);
                xml.Attr("manifest:media-type", type);
                xml.End();
            };
            entry("/", kMimeType);
            entry("content.xml", "text/xml");
            entry("styles.xml", "text/xml");
            entry("meta.xml", "text/xml");
        });
        zip_->Finish();
    }

private:
    template <class F>
    void Part(const char* name, F&& write) {
        XmlOut xml(zip_->Open(name, false));
        write(xml);
        xml.Finish();
        zip_->CloseEntry();
    }

    std::ostream& out_;
    bool flat_;
    const ConvertOptions& options_;
    const OdfSurvey& survey_;
    PageGeometry page_;
    PieceLayout layout_;
    std::unique_ptr<ZipOut> zip_;
    std::unique_ptr<OstreamSink> sink_;
    std::unique_ptr<XmlOut> xml_;
    std::unique_ptr<PieceWriter> body_;
};

}  // namespace

// The first reading's visitor: every piece's style and its runs' styles.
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

void OdfSurvey::Put(Block block, IncomingParagraph& paragraph) {
    switch (block) {
        case Block::Header: header_.push_back(paragraph.Keep()); break;
        case Block::Footer: footer_.push_back(paragraph.Keep()); break;
        case Block::Body: {
            Gather body(bodyParagraphs_, bodySpans_, KeepsCommands(options_));
            layout_.Body(paragraph.Properties(), paragraph.Runs(), body);
            break;
        }
    }
}

void OdfSurvey::End(const DocumentFacts& facts) {
    facts_ = facts;
    Gather body(bodyParagraphs_, bodySpans_, KeepsCommands(options_));
    layout_.Finish(body);
    if (!options_.headers) return;
    Gather block(blockParagraphs_, blockSpans_, KeepsCommands(options_));
    layout_.Block(header_, true, kLinesApart, block);
    layout_.Block(footer_, false, kLinesApart, block);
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
            for (const Paragraph& p : *lines) sink.Put(block, Paragraph(p));
        }
        sink.End(doc.facts);
    };
    OdfSurvey survey(options);
    feed(survey);
    feed(*MakeOdfWriter(out, flat, options, survey));
}

}  // namespace pfshost
