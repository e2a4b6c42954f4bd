#include "host/writers/epub/epub_writer.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/writers/epub/epub_package.h"
#include "host/writers/footer_lines.h"
#include "host/writers/layout.h"
#include "host/writers/odf/odf_styles.h"
#include "host/writers/package/xml_out.h"
#include "host/base/xml_text.h"
#include "host/writers/package/zip_out.h"

namespace pfshost {

namespace {

// Past this size a content document ends at the next paragraph.
constexpr std::uint64_t kSectionSize = std::uint64_t{4} << 20;
// Page breaks that begin a content document of their own; the later ones
// are page breaks in the style sheet only, so that a document of endless
// page breaks does not make endless files (and zip directory entries).
constexpr std::size_t kPageSections = 1024;
// The body is gathered here and handed to the XML writer in large pieces.
constexpr std::size_t kFlushAt = std::size_t{1} << 16;
// Spaces that XHTML would collapse, and tabs, become no-break spaces.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

class EpubWriter final : public ParagraphSink, private TextPieces, private PieceLayout::Visitor {
public:
    EpubWriter(std::ostream& out, const ConvertOptions& options)
        : out_(out), options_(options), footer_(options), layout_(KeepsCommands(options)) {}

    void Begin(const DocumentFacts& facts) override {
        title_ = facts.fileName;
        large_ = facts.fileSize > kZip64FromInput;
        zip_ = std::make_unique<ZipOut>(out_);
        // The media type first and stored, as readers require.
        zip_->Add("mimetype", "application/epub+zip", true);
        WriteEpubContainer(*zip_);
    }

    void Put(Block block, IncomingParagraph& p) override {
        if (footer_.Take(block, p)) return;
        if (block == Block::Body) {
            ReleaseHeader(true);
            if (xml_ && sectionBytes_ + buf_.size() >= kSectionSize) NewSection();
            layout_.Body(p.Properties(), p.Runs(), *this);
        } else if (options_.headers) {
            // A header line waits for the next, to know whether it is the
            // last (which keeps room towards the body).
            ReleaseHeader(false);
            header_.emplace(p.Keep());
        }
    }

    // Paragraphs are written as their runs come, so that one of any length
    // takes bounded memory.
    bool TakesSpooled() const override { return true; }

    void End(const DocumentFacts& facts) override {
        ReleaseHeader(true);
        layout_.Finish(*this);
        // The book has a page even when the body showed nothing (its
        // paragraphs hold only the commands left out).
        if (!xml_) {
            const Paragraph none;
            Open(ParagraphStyle{}, none);
            Close();
        }
        // A book has no page to keep the room between the footer and the
        // text: the footer's first line keeps it.
        constexpr bool kLinesApart = true;
        layout_.Block(footer_.Lines(), false, kLinesApart, *this);
        CloseSection();
        WriteEpubStyleSheet(*zip_, paragraphs_, spans_, PageFor(facts));
        WriteEpubPackage(*zip_, facts, options_, sections_);
        zip_->Finish();
    }

private:
    void ReleaseHeader(bool last) {
        if (!header_) return;
        PieceLayout::Line(header_->paragraph, header_->Runs(), last ? Gap::After : Gap::None, *this);
        header_.reset();
    }

    // A piece of the layout's opens a paragraph; one that starts a page
    // starts a content document too (the first kPageSections of them).
    void Open(const ParagraphStyle& style, const Paragraph& p) override {
        if (style.breakBefore && xml_ && sectionUsed_ && pageSections_ < kPageSections) {
            ++pageSections_;
            NewSection();
        }
        if (!xml_) OpenSection();
        const std::string* name = names_.Find(style);
        if (name == nullptr) {
            paragraphs_.Add(style);
            name = &names_.Remember(style, paragraphs_.Name(style));
        }
        buf_ += "<p class=\"";
        buf_ += *name;
        buf_ += "\">";
        para_ = &p;
        pieceEmpty_ = true;
        leadingSpace_ = true;
        column_ = std::max(0, (style.firstPiece ? p.firstLineIndent : p.leftIndent) / kTwipsPerColumn);
        sectionUsed_ = true;
    }

    void Close() override {
        // An empty line keeps its height.
        if (pieceEmpty_) buf_ += kNoBreakSpace;
        CloseSpan();
        buf_ += "</p>\n";
        if (buf_.size() >= kFlushAt) Flush();
    }

    // A run in the class of its span style; following: the runs after it.
    // Runs of one style share a span (a long run comes from a spool in
    // pieces).
    void Add(const Run& r, const RunReader& following) override {
        SpanStyle span;
        if (!SpanOf(r, KeepsCommands(options_), span)) return;
        const std::uint64_t key = span.Key();
        if (key != lastSpanKey_) {
            spans_.Add(span);
            lastSpanName_ = spans_.Name(span);
            lastSpanKey_ = key;
        }
        if (!spanOpen_ || key != openSpanKey_) {
            CloseSpan();
            buf_ += "<span class=\"";
            buf_ += lastSpanName_;
            buf_ += "\">";
            spanOpen_ = true;
            openSpanKey_ = key;
        }
        if (r.kind == RunKind::Tab) {
            TabTo(TabAdvance(*para_, Column(), following, KeepsCommands(options_)));
            leadingSpace_ = false;
        } else {
            SplitText(r.text, leadingSpace_, *this);
        }
        pieceEmpty_ = false;
        if (buf_.size() >= kFlushAt) Flush();
    }

    void CloseSpan() {
        if (spanOpen_) buf_ += "</span>";
        spanOpen_ = false;
    }

    // The text of a run as XHTML, counting the columns it takes.
    void Chars(std::string_view text) override {
        AppendXmlText(buf_, text);
        column_ += static_cast<std::int64_t>(Columns(text));
    }
    void Spaces(std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i) buf_ += kNoBreakSpace;
        column_ += static_cast<std::int64_t>(count);
    }
    void Tab() override { TabTo(TabAdvance(*para_, Column())); }
    void LineBreak() override {
        buf_ += "<br/>";
        column_ = 0;
    }

    // A tab as the spaces to its stop, which the fixed-pitch font keeps.
    void TabTo(int advance) {
        for (int i = 0; i < advance; ++i) buf_ += kNoBreakSpace;
        column_ += advance;
    }
    int Column() const { return column_ < INT32_MAX ? static_cast<int>(column_) : INT32_MAX; }

    void OpenSection() {
        ++sections_;
        xml_ = std::make_unique<XmlOut>(zip_->Open(EpubSectionEntry(sections_).c_str(), large_));
        xml_->Start("html");
        xml_->Attr("xmlns", "http://www.w3.org/1999/xhtml");
        xml_->Attr("xmlns:epub", "http://www.idpf.org/2007/ops");
        xml_->Start("head");
        xml_->Start("meta");
        xml_->Attr("http-equiv", "content-type");
        xml_->Attr("content", "text/html; charset=UTF-8");
        xml_->End();
        xml_->Start("title");
        xml_->Text(title_);
        xml_->End();
        xml_->Start("link");
        xml_->Attr("href", std::string("../") + kEpubStyleSheet);
        xml_->Attr("rel", "stylesheet");
        xml_->Attr("type", "text/css");
        xml_->End();
        xml_->End();
        xml_->Start("body");
        sectionBytes_ = 0;
        sectionUsed_ = false;
    }

    void CloseSection() {
        Flush();
        xml_->Finish();
        xml_.reset();
        zip_->CloseEntry();
    }

    void NewSection() {
        CloseSection();
        OpenSection();
    }

    void Flush() {
        xml_->Raw(buf_);
        sectionBytes_ += buf_.size();
        buf_.clear();
    }

    std::ostream& out_;
    const ConvertOptions& options_;
    std::string title_;
    bool large_ = false;
    std::unique_ptr<ZipOut> zip_;
    std::unique_ptr<XmlOut> xml_;         // the content document being written
    std::size_t sections_ = 0;            // content documents begun
    std::size_t pageSections_ = 0;        // of them begun at a page break
    std::uint64_t sectionBytes_ = 0;      // of the current one's body, handed on
    bool sectionUsed_ = false;            // it holds a paragraph
    std::string buf_;                     // body not yet handed on
    std::optional<KeptParagraph> header_;
    FooterLines footer_;
    ParagraphStyles paragraphs_{"para"};
    SpanStyles spans_{"span"};
    PieceLayout layout_;
    RecentStyles<ParagraphStyle, std::string> names_;
    std::uint64_t lastSpanKey_ = ~std::uint64_t{0};
    std::string lastSpanName_;
    // The piece being written.
    const Paragraph* para_ = nullptr;
    bool pieceEmpty_ = true;
    bool spanOpen_ = false;
    std::uint64_t openSpanKey_ = 0;
    bool leadingSpace_ = true;
    std::int64_t column_ = 0;
};

}  // namespace

std::unique_ptr<ParagraphSink> MakeEpubWriter(std::ostream& out, const ConvertOptions& options) {
    return std::make_unique<EpubWriter>(out, options);
}

}  // namespace pfshost
