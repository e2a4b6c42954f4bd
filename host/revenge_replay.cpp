#include "revenge_replay.h"

#include <librevenge/librevenge.h>

#include "xml_out.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pfshost {
namespace {

using librevenge::RVNGPropertyList;
using librevenge::RVNGPropertyListVector;
using librevenge::RVNGString;

constexpr std::int32_t kTwipsPerInch = 1440;
constexpr std::int32_t kPageWidth = 8 * kTwipsPerInch + kTwipsPerInch / 2;   // 8.5 in
constexpr double kPageHeightInches = 11.0;
constexpr double kTopBottomMarginInches = 1.0;
constexpr std::int32_t kDefaultLeftMargin = 10 * kTwipsPerColumn;   // 1 in
constexpr std::int32_t kDefaultRightMargin = 75 * kTwipsPerColumn;  // 7.5 in from the left edge
constexpr std::int32_t kNarrowestBody = 5 * kTwipsPerColumn;        // half an inch of text at least
constexpr const char* kFixedPitchFont = "Courier New";
constexpr const char* kCommandColour = "#666666";

double Inches(std::int64_t twips) { return static_cast<double>(twips) / kTwipsPerInch; }

// A paragraph indent kept between 0 and the page's width.
std::int64_t OnPage(std::int64_t twips) { return std::clamp<std::int64_t>(twips, 0, kPageWidth); }

// ---------------------------------------------------------------------------
// The document model as text-interface calls.

struct PageGeometry {
    std::int32_t left = kDefaultLeftMargin;         // page margin, twips
    std::int32_t rightEdge = kDefaultRightMargin;   // where text ends, from the left edge
};

// The page's margins from the document's first margins, kept on the page
// and leaving room for some text whatever the document says.
PageGeometry PageFor(const DocumentFacts& facts) {
    PageGeometry page;
    if (facts.leftMargin > 0 || facts.rightMargin > 0) {
        page.left = std::clamp(facts.leftMargin, 0, kPageWidth - kNarrowestBody);
        page.rightEdge = std::clamp(facts.rightMargin, page.left + kNarrowestBody, kPageWidth);
    }
    return page;
}

// Room above and below a paragraph, in inches.
struct Gap {
    double before = 0, after = 0;
};
constexpr Gap kBlockGapAfter{0, 1.0 / 6};    // one 12 pt line
constexpr Gap kBlockGapBefore{1.0 / 6, 0};

class ModelReplay {
public:
    ModelReplay(librevenge::RVNGTextInterface& out, const Document& doc, const ConvertOptions& options)
        : out_(out), doc_(doc), options_(options), page_(PageFor(doc.facts)) {}

    void Replay() {
        out_.setDocumentMetaData(RVNGPropertyList());
        out_.startDocument(RVNGPropertyList());

        RVNGPropertyList pageProps;
        pageProps.insert("fo:page-width", Inches(kPageWidth));
        pageProps.insert("fo:page-height", kPageHeightInches);
        pageProps.insert("fo:margin-left", Inches(page_.left));
        pageProps.insert("fo:margin-right", Inches(kPageWidth - page_.rightEdge));
        pageProps.insert("fo:margin-top", kTopBottomMarginInches);
        pageProps.insert("fo:margin-bottom", kTopBottomMarginInches);
        out_.openPageSpan(pageProps);

        if (options_.headers) {
            HeaderOrFooter(doc_.header, true);
            HeaderOrFooter(doc_.footer, false);
        }

        for (const Paragraph& para : doc_.body) BodyParagraph(para);
        if (doc_.body.empty()) {
            // The page style travels with the first paragraph; a document
            // without text still has its page.
            OpenParagraph(Paragraph{});
            out_.closeParagraph();
        }
        if (breakPending_) {
            // A page break after the last paragraph still starts a page.
            OpenParagraph(doc_.body.empty() ? Paragraph{} : doc_.body.back());
            out_.closeParagraph();
        }

        out_.closePageSpan();
        out_.endDocument();
    }

private:
    void HeaderOrFooter(const std::vector<Paragraph>& lines, bool header) {
        if (lines.empty()) return;
        RVNGPropertyList props;
        props.insert("librevenge:occurrence", "all");
        if (header) out_.openHeader(props); else out_.openFooter(props);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Paragraph& para = lines[i];
            // A blank line's room between the block and the body, as the
            // lines were printed; page breaks mean nothing in the block.
            const bool apart = header ? i + 1 == lines.size() : i == 0;
            OpenParagraph(para, apart ? (header ? kBlockGapAfter : kBlockGapBefore) : Gap{});
            ParagraphContent(para, 0, para.runs.size());
            out_.closeParagraph();
        }
        if (header) out_.closeHeader(); else out_.closeFooter();
    }

    // A body paragraph, split at its page breaks: the text after a break
    // opens a paragraph on the next page; a break with nothing to show
    // after it (the paragraph's end, or commands left out) is left to the
    // paragraph that follows.  As in text and HTML, the first piece that
    // shows anything carries the first-line indent, and an empty paragraph
    // (an empty line of the document) is kept.
    void BodyParagraph(const Paragraph& para) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < para.runs.size(); ++i) {
            if (para.runs[i].kind != RunKind::PageBreak) continue;
            if (Shows(para, start, i)) {
                OpenParagraph(para);
                ParagraphContent(para, start, i);
                out_.closeParagraph();
                firstPiece_ = false;
            }
            breakPending_ = true;
            start = i + 1;
        }
        if (para.runs.empty() || Shows(para, start, para.runs.size())) {
            OpenParagraph(para);
            ParagraphContent(para, start, para.runs.size());
            out_.closeParagraph();
        }
        firstPiece_ = true;
    }

    // Whether runs [from, to) hold anything the output keeps.
    bool Shows(const Paragraph& para, std::size_t from, std::size_t to) const {
        for (std::size_t i = from; i < to; ++i) {
            if (para.runs[i].kind != RunKind::Command || options_.commands) return true;
        }
        return false;
    }

    void OpenParagraph(const Paragraph& para, Gap gap = {}) {
        RVNGPropertyList props;
        if (gap.before > 0) props.insert("fo:margin-top", gap.before);
        if (gap.after > 0) props.insert("fo:margin-bottom", gap.after);
        // Measured in 64 bits and kept within the page: the model's values
        // are whatever the module sent.
        const bool ownMargins = para.leftMargin > 0 || para.rightMargin > 0;
        const std::int64_t paraLeft = ownMargins ? para.leftMargin : page_.left;
        const std::int64_t paraRight = ownMargins ? para.rightMargin : page_.rightEdge;
        const std::int64_t marginLeft = OnPage(paraLeft - page_.left + para.leftIndent);
        const std::int64_t marginRight = OnPage(page_.rightEdge - paraRight + para.rightIndent);
        if (marginLeft != 0) props.insert("fo:margin-left", Inches(marginLeft));
        if (marginRight != 0) props.insert("fo:margin-right", Inches(marginRight));
        // The first-line indent applies to the paragraph's first line only,
        // not to the part after a page break.
        const std::int64_t textIndent =
            firstPiece_ ? std::int64_t{para.firstLineIndent} - std::int64_t{para.leftIndent} : 0;
        if (textIndent != 0 && marginLeft + textIndent >= 0 && marginLeft + textIndent <= kPageWidth) {
            props.insert("fo:text-indent", Inches(textIndent));
        }
        switch (para.align) {
            case Align::Left: break;
            case Align::Centre: props.insert("fo:text-align", "center"); break;
            case Align::Right: props.insert("fo:text-align", "end"); break;
        }
        if (para.lineSpacing > 0 && para.lineSpacing != kSingleSpacing) {
            const std::int32_t spacing = std::min(para.lineSpacing, 10 * kSingleSpacing);
            props.insert("fo:line-height", static_cast<double>(spacing) / kSingleSpacing,
                         librevenge::RVNG_PERCENT);
        }
        // Tab positions are counted from the paragraph's left indent; stops
        // at or before it cannot be reached and are left out.
        std::vector<TabStop> tabs = para.tabs;
        std::stable_sort(tabs.begin(), tabs.end(),
                         [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
        RVNGPropertyListVector stops;
        std::int64_t last = 0;
        for (const TabStop& tab : tabs) {
            const std::int64_t position = std::int64_t{tab.position} - page_.left - marginLeft;
            if (position <= last || position > kPageWidth) continue;
            last = position;
            RVNGPropertyList stop;
            if (tab.kind == TabKind::Decimal) {
                stop.insert("style:type", "char");
                std::string alignChar;
                AppendUtf8(alignChar, tab.alignChar != 0 ? tab.alignChar : U'.');
                stop.insert("style:char", alignChar.c_str());
            } else {
                stop.insert("style:type", "left");
            }
            stop.insert("style:position", Inches(position));
            stops.append(stop);
        }
        if (stops.count() > 0) props.insert("style:tab-stops", stops);
        if (breakPending_) {
            props.insert("fo:break-before", "page");
            breakPending_ = false;
        }
        out_.openParagraph(props);
        leadingSpace_ = true;
    }

    void ParagraphContent(const Paragraph& para, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const Run& run = para.runs[i];
            switch (run.kind) {
                case RunKind::PageBreak: break;
                case RunKind::Tab:
                    OpenSpan(run.attrs);
                    out_.insertTab();
                    out_.closeSpan();
                    leadingSpace_ = false;
                    break;
                case RunKind::Command:
                    if (!options_.commands) break;
                    [[fallthrough]];
                case RunKind::Text:
                case RunKind::TypedSpace:
                    if (run.text.empty()) break;
                    OpenSpan(run.attrs, run.kind == RunKind::Command);
                    Text(run.text);
                    out_.closeSpan();
                    break;
            }
        }
    }

    // ODF collapses runs of white space, so every space that follows
    // another (or opens the paragraph) is sent as a space of its own.
    void Text(const std::string& text) {
        std::string pending;
        auto flush = [&] {
            if (!pending.empty()) out_.insertText(RVNGString(pending.c_str()));
            pending.clear();
        };
        for (char c : XmlSafe(text)) {
            if (c == ' ') {
                if (leadingSpace_) {
                    flush();
                    out_.insertSpace();
                } else {
                    pending += c;
                    leadingSpace_ = true;
                }
            } else if (c == '\t') {
                flush();
                out_.insertTab();
                leadingSpace_ = false;
            } else if (c == '\n' || c == '\r') {
                flush();
                out_.insertLineBreak();
                leadingSpace_ = true;
            } else {
                pending += c;
                leadingSpace_ = false;
            }
        }
        flush();
    }

    // Embedded commands were instructions to the printer, not text of the
    // page: they are kept, in grey.
    void OpenSpan(const Attributes& attrs, bool command = false) {
        RVNGPropertyList props;
        if (command) props.insert("fo:color", kCommandColour);
        props.insert("style:font-name", kFixedPitchFont);
        const int halfPoints = attrs.size > 0 ? attrs.size : kDefaultCharSize;
        props.insert("fo:font-size", halfPoints / 2.0, librevenge::RVNG_POINT);
        if (attrs.bold) props.insert("fo:font-weight", "bold");
        if (attrs.italic) props.insert("fo:font-style", "italic");
        if (attrs.underline) {
            props.insert("style:text-underline-type", "single");
            props.insert("style:text-underline-style", "solid");
            props.insert("style:text-underline-width", "auto");
            props.insert("style:text-underline-color", "font-color");
        }
        if (attrs.superscript) props.insert("style:text-position", "super 58%");
        else if (attrs.subscript) props.insert("style:text-position", "sub 58%");
        out_.openSpan(props);
    }

    librevenge::RVNGTextInterface& out_;
    const Document& doc_;
    const ConvertOptions& options_;
    PageGeometry page_;
    bool breakPending_ = false;
    bool firstPiece_ = true;
    bool leadingSpace_ = true;
};

}  // namespace

void ReplayDocument(librevenge::RVNGTextInterface& out, const Document& doc, const ConvertOptions& options) {
    ModelReplay(out, doc, options).Replay();
}

}  // namespace pfshost
