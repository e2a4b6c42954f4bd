/*
 * Turns the survey's style tables, facts and lines, and the runs of each paragraph, into
 * OpenDocument XML. A head function writes everything that precedes the body and leaves the body's
 * elements open; paragraph markup then follows from PieceWriter, which gathers it in a buffer and
 * hands it to its MarkupOut. For a package, FinishPackage adds the remaining parts once
 * content.xml's entry is closed. The functions share the plan, so style names written in one place
 * match the references made in another.
 */
#include "host/writers/odf/odf_parts.h"

#include <string>

#include "host/base/xml_text.h"
#include "host/document/provenance.h"

namespace pfshost {

namespace {

constexpr const char* kVersion = "1.3";
// The page style every page takes, with the header and footer.
constexpr const char* kMasterPage = "Standard";
// Written by PageStyles and referred to by MasterStyles; the two must agree.
constexpr const char* kPageLayout = "pm1";

// The namespaces a part uses, on its root element.
void Namespaces(XmlOut& xml, bool meta) {
    // Attributes belong to the element last started, so this is called right after the root's
    // Start. With meta set it also declares the two prefixes that Meta's elements use.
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
    // One value serves both dates; without it both elements are left out.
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
    // The same half inch that TabAdvance steps by when no stop lies to the right: 720 of 1440
    // twips.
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

// Writes the styles in table order. OneReading decides whether a head already written still holds
// from the table sizes, the page's left and right edges and whether the ending adds a body style;
// output that depended on anything more would need a check there too.
void Styles(XmlOut& xml, const ParagraphStyles& paragraphs, const SpanStyles& spans, PageGeometry page) {
    for (std::size_t i = 0; i < paragraphs.Size(); ++i) WriteParagraphStyle(xml, paragraphs.NameAt(i), paragraphs.At(i), page);
    for (std::size_t i = 0; i < spans.Size(); ++i) WriteSpanStyle(xml, spans.NameAt(i), spans.At(i));
}

// The page layout and the styles of the header and footer lines.
void PageStyles(XmlOut& xml, const OdfPlan& plan) {
    WritePageLayout(xml, kPageLayout, plan.page);
    Styles(xml, plan.survey.BlockParagraphs(), plan.survey.BlockSpans(), plan.page);
}

// The page style with the header and footer lines.
void MasterStyles(XmlOut& xml, const OdfPlan& plan) {
    const bool commands = KeepsCommands(plan.options);
    xml.Start("office:master-styles");
    xml.Start("style:master-page");
    xml.Attr("style:name", kMasterPage);
    xml.Attr("style:page-layout-name", kPageLayout);
    XmlMarkup markup(xml);
    // Takes names from the same tables whose styles PageStyles writes, so each reference finds its
    // style.
    PieceWriter lines(markup, plan.survey.BlockParagraphs(), plan.survey.BlockSpans(), commands);
    const PieceLayout layout(commands);
    for (const bool header : {true, false}) {
        const auto& block = header ? plan.survey.Header() : plan.survey.Footer();
        // Leaves out the whole element, not just its lines, when headers are off or the block is
        // empty.
        if (!plan.options.headers || block.empty()) continue;
        xml.Start(header ? "style:header" : "style:footer");
        layout.Block(block, header, kOdfLinesApart, lines);
        xml.End();
    }
    xml.End();
    xml.End();
}

// Both elements stay open: the caller writes the paragraphs next and then calls Finish.
void OpenBody(XmlOut& xml) {
    xml.Start("office:body");
    xml.Start("office:text");
}

// write may leave elements open, as Manifest does its root. Finish comes before CloseEntry so that
// the document's end still lands in this entry.
template <class F>
void Part(ZipOut& zip, const char* name, F&& write) {
    XmlOut xml(zip.Open(name, false));
    write(xml);
    xml.Finish();
    zip.CloseEntry();
}

// Lists the package itself and the parts that hold the document; a part added to the package needs
// an entry here as well.
void Manifest(XmlOut& xml) {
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
    entry("/", kOdfMimeType);
    entry("content.xml", "text/xml");
    entry("styles.xml", "text/xml");
    entry("meta.xml", "text/xml");
}

// Whether run continues the run before it (a long run spooled in parts):
// the paragraph held whole would have them as one run, and one span.
bool Continues(RunKind kind, const Attributes& attrs, const Run& run) {
    // Tabs are excluded because OpenSpan writes each as a complete span, leaving nothing to
    // continue.
    return run.kind == kind && kind != RunKind::Tab && kind != RunKind::PageBreak && run.attrs == attrs;
}

// What the buffer holds at most before it is handed on, besides one run's
// text.
constexpr std::size_t kHandOnAt = std::size_t{1} << 16;

// The text of a run as XML.
class Pieces final : public TextPieces {
public:
    explicit Pieces(std::string& buf) : buf_(buf) {}
    void Chars(std::string_view text) override { AppendXmlText(buf_, text); }
    void Spaces(std::size_t count) override {
        // The count may be omitted for one space, its default; three give text:c="3".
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

}  // namespace

// The style's name is looked up in names_ first. On a miss, Add runs before Name, so that a table
// filled during writing has met the style before its name is asked for.
void PieceWriter::Open(const ParagraphStyle& style, const Paragraph&) {
    const std::string* name = names_.Find(style);
    if (name == nullptr) {
        if (fillParagraphs_ != nullptr) fillParagraphs_->Add(style);
        name = &names_.Remember(style, paragraphs_.Name(style));
    }
    buf_ += "<text:p text:style-name=\"";
    buf_ += *name;
    buf_ += "\">";
    // Marks the end of the start tag, by which Close can tell whether anything followed.
    opened_ = buf_.size();
    handedOn_ = false;
    splitter_ = TextSplitter();
    spanOpen_ = false;
}

// The kind and attributes are kept even for a run that shows nothing, but only an open span can be
// continued. Text on either side of a dropped command therefore gets two spans.
void PieceWriter::Add(const Run& run, const RunReader&) {
    if (spanOpen_ && Continues(lastKind_, lastAttrs_, run)) {
        Text(run.text);
    } else {
        CloseSpan();
        OpenSpan(run);
    }
    lastKind_ = run.kind;
    lastAttrs_ = run.attrs;
    if (buf_.size() >= kHandOnAt) {
        out_.Raw(buf_);
        buf_.clear();
        // From here on the buffer's size no longer tells whether the paragraph is empty.
        handedOn_ = true;
    }
}

void PieceWriter::Close() {
    CloseSpan();
    // Nothing followed the start tag, so its final ">" becomes "/>". If the start tag is still in
    // the buffer at 29 bytes, the result is 30 bytes and no end tag.
    if (!handedOn_ && buf_.size() == opened_) {
        buf_.back() = '/';
        buf_ += '>';
    } else {
        buf_ += "</text:p>";
    }
    out_.Raw(buf_);
    buf_.clear();
}

void PieceWriter::OpenSpan(const Run& run) {
    SpanStyle span;
    // No span is opened here, so the next run starts its own.
    if (!SpanOf(run, commands_, span)) return;
    const std::uint64_t key = span.Key();
    // Runs in a row with the same span style reuse the last name and skip both tables.
    if (key != lastSpanKey_) {
        if (fillSpans_ != nullptr) fillSpans_->Add(span);
        lastSpanKey_ = key;
        lastSpanName_ = spans_.Name(span);
    }
    buf_ += "<text:span text:style-name=\"";
    buf_ += lastSpanName_;
    buf_ += "\">";
    if (run.kind == RunKind::Tab) {
        buf_ += "<text:tab/></text:span>";
        // The tab went straight into the buffer, past the splitter, whose state must be set by
        // hand.
        splitter_.SetLeadingSpace(false);
        return;
    }
    spanOpen_ = true;
    Text(run.text);
}

// Does nothing when no span is open, so Add and Close call it unconditionally. What the splitter
// still holds is flushed before the end tag, since it belongs to this span.
void PieceWriter::CloseSpan() {
    if (!spanOpen_) return;
    Pieces pieces(buf_);
    splitter_.Flush(pieces);
    buf_ += "</text:span>";
    spanOpen_ = false;
}

// When AddPlain declines, Add gets the whole text again, so AddPlain must not have appended part
// of it.
void PieceWriter::Text(const std::string& text) {
    // Most runs are words and single spaces: appended at once.
    if (splitter_.AddPlain(text, buf_)) return;
    Pieces pieces(buf_);
    splitter_.Add(text, pieces);
}

OstreamSink::OstreamSink(std::ostream& out) : out_(out) { buf_.reserve(kSize); }

// Buffered bytes go out first, which keeps the order when a block of kSize or more bypasses the
// buffer. True may mean only that the bytes were buffered; a failure can surface as late as the
// final Flush, which the caller must check.
bool OstreamSink::Write(const char* data, std::size_t size) {
    if (buf_.size() + size > kSize && !Flush()) return false;
    if (size >= kSize) return static_cast<bool>(out_.write(data, static_cast<std::streamsize>(size)));
    buf_.append(data, size);
    return true;
}

// The buffer is emptied even on failure, so a failed Flush cannot be retried.
bool OstreamSink::Flush() {
    const bool ok = static_cast<bool>(out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size())));
    buf_.clear();
    return ok;
}

std::string OstreamSink::Error() const {
    return "the output refused the document; check that the disk or device is not full and accepts writing";
}

// May run before the survey is complete: it takes the body styles met so far. Those of the header
// and footer lines go into styles.xml.
void WriteContentHead(XmlOut& xml, const OdfPlan& plan) {
    xml.Start("office:document-content");
    Namespaces(xml, false);
    FontFaces(xml);
    xml.Start("office:automatic-styles");
    Styles(xml, plan.survey.BodyParagraphs(), plan.survey.BodySpans(), plan.page);
    xml.End();
    OpenBody(xml);
}

// Needs the completed survey, for its facts and its header and footer lines. Block and body styles
// share one element here, so their names must not clash.
void WriteFlatHead(XmlOut& xml, const OdfPlan& plan) {
    xml.Start("office:document");
    Namespaces(xml, true);
    xml.Attr("office:mimetype", kOdfMimeType);
    Meta(xml, plan.options, plan.survey.Facts());
    FontFaces(xml);
    CommonStyles(xml);
    xml.Start("office:automatic-styles");
    PageStyles(xml, plan);
    Styles(xml, plan.survey.BodyParagraphs(), plan.survey.BodySpans(), plan.page);
    xml.End();
    MasterStyles(xml, plan);
    OpenBody(xml);
}

void FinishPackage(ZipOut& zip, const OdfPlan& plan) {
    Part(zip, "styles.xml", [&](XmlOut& xml) {
        xml.Start("office:document-styles");
        Namespaces(xml, false);
        FontFaces(xml);
        CommonStyles(xml);
        xml.Start("office:automatic-styles");
        PageStyles(xml, plan);
        xml.End();
        MasterStyles(xml, plan);
    });
    Part(zip, "meta.xml", [&](XmlOut& xml) {
        xml.Start("office:document-meta");
        Namespaces(xml, true);
        Meta(xml, plan.options, plan.survey.Facts());
    });
    Part(zip, "META-INF/manifest.xml", Manifest);
    // Comes last, after every entry is closed, because a zip's directory follows its entries.
    zip.Finish();
}

}  // namespace pfshost
