/*
 * Turns paragraph and character formatting into OpenDocument style elements, and cuts body text
 * into the pieces those styles apply to. PieceLayout walks the paragraphs, splits them at page
 * breaks and hands each piece with its ParagraphStyle to a visitor; a page break is remembered
 * until the next visible piece, even across paragraphs, so Body must be called in document order
 * and Finish after the last one. The Key methods condense a style into a value that is equal for
 * equal formatting. The writers turn twips into inches relative to the page geometry from PageFor,
 * clamping values that would leave the page.
 */
#include "odf_styles.h"

#include <algorithm>
#include <cstdio>

namespace pfshost {

namespace {

constexpr std::int32_t kTwipsPerInch = 1440;
constexpr std::int32_t kPageWidth = 8 * kTwipsPerInch + kTwipsPerInch / 2;   // 8.5 in
constexpr std::int32_t kDefaultLeftMargin = 10 * kTwipsPerColumn;   // 1 in
constexpr std::int32_t kDefaultRightMargin = 75 * kTwipsPerColumn;  // 7.5 in from the left edge
constexpr std::int32_t kNarrowestBody = 5 * kTwipsPerColumn;        // half an inch of text at least
constexpr double kBlockGapInches = 1.0 / 6;                         // one 12 pt line
constexpr const char* kCommandColour = "#666666";

std::string Fixed(double value, const char* unit) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.4f%s", value, unit);
    return buffer;
}

std::string Inches(std::int64_t twips) { return Fixed(static_cast<double>(twips) / kTwipsPerInch, "in"); }

// A paragraph indent kept between 0 and the page's width.
std::int64_t OnPage(std::int64_t twips) { return std::clamp<std::int64_t>(twips, 0, kPageWidth); }

// Always four bytes, lowest first, so that neighbouring fields in a key cannot run together. The
// cast to unsigned keeps the shifts well defined for negative values.
void Put32(std::string& key, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) key += static_cast<char>((u >> shift) & 0xFF);
}

}  // namespace

// One positive margin is enough for both to be taken from the facts. Both are positions from the
// left edge of the page, not widths.
PageGeometry PageFor(const DocumentFacts& facts) {
    PageGeometry page{kDefaultLeftMargin, kDefaultRightMargin};
    if (facts.leftMargin > 0 || facts.rightMargin > 0) {
        // Limiting the left margin first keeps the bounds of the next clamp in order, which
        // std::clamp requires. A left margin of 12240 becomes 11520, and the right edge then has
        // to be 12240.
        page.left = std::clamp(facts.leftMargin, 0, kPageWidth - kNarrowestBody);
        page.rightEdge = std::clamp(facts.rightMargin, page.left + kNarrowestBody, kPageWidth);
    }
    return page;
}

void WritePageLayout(XmlOut& xml, const char* name, PageGeometry page) {
    xml.Start("style:page-layout");
    xml.Attr("style:name", name);
    xml.Start("style:page-layout-properties");
    xml.Attr("fo:page-width", Inches(kPageWidth));
    xml.Attr("fo:page-height", "11.0000in");
    xml.Attr("fo:margin-top", "1.0000in");
    xml.Attr("fo:margin-bottom", "1.0000in");
    xml.Attr("fo:margin-left", Inches(page.left));
    // The right edge is a position, while the attribute wants the width beside it: an edge at
    // 10800 gives 12240 - 10800 = 1440, or 1.0000in.
    xml.Attr("fo:margin-right", Inches(kPageWidth - page.rightEdge));
    xml.Attr("style:print-orientation", "portrait");
    xml.Attr("style:writing-mode", "lr-tb");
    xml.End();
    xml.End();
}

// Copies only what the paragraph itself carries; gap, firstPiece and breakBefore keep their old
// values and are up to the caller.
void ParagraphStyle::Take(const Paragraph& p) {
    align = p.align;
    leftIndent = p.leftIndent;
    rightIndent = p.rightIndent;
    firstLineIndent = p.firstLineIndent;
    lineSpacing = p.lineSpacing;
    leftMargin = p.leftMargin;
    rightMargin = p.rightMargin;
    tabs = p.tabs;
}

// Holds each field that WriteParagraphStyle reads, so equal keys mean equal output for the same
// page. A field added there must be added here too, or different styles would share a key. The
// fixed part is 27 bytes and each tab adds 9, so the number of tabs needs no entry of its own.
std::string ParagraphStyle::Key() const {
    std::string key;
    key.reserve(32 + tabs.size() * 9);
    key += static_cast<char>(align);
    key += static_cast<char>(gap);
    key += static_cast<char>((firstPiece ? 1 : 0) | (breakBefore ? 2 : 0));
    for (std::int32_t v : {leftIndent, rightIndent, firstLineIndent, lineSpacing, leftMargin, rightMargin}) Put32(key, v);
    for (const TabStop& tab : tabs) {
        key += static_cast<char>(tab.kind);
        Put32(key, tab.position);
        Put32(key, static_cast<std::int32_t>(tab.alignChar));
    }
    return key;
}

void WriteParagraphStyle(XmlOut& xml, const std::string& name, const ParagraphStyle& s, PageGeometry page) {
    xml.Start("style:style");
    xml.Attr("style:name", name);
    xml.Attr("style:family", "paragraph");
    xml.Attr("style:parent-style-name", "Standard");
    xml.Start("style:paragraph-properties");
    if (s.gap == Gap::Before) xml.Attr("fo:margin-top", Fixed(kBlockGapInches, "in"));
    if (s.gap == Gap::After) xml.Attr("fo:margin-bottom", Fixed(kBlockGapInches, "in"));
    // Measured in 64 bits and kept within the page: the values are
    // whatever the module sent.
    const bool ownMargins = s.leftMargin > 0 || s.rightMargin > 0;
    const std::int64_t paraLeft = ownMargins ? s.leftMargin : page.left;
    const std::int64_t paraRight = ownMargins ? s.rightMargin : page.rightEdge;
    // The style's margins count from the page's text area, so the page margin is taken off. With
    // page.left 1440, an own left margin of 2160 and an indent of 720, the result is 1440, or
    // 1.0000in.
    const std::int64_t marginLeft = OnPage(paraLeft - page.left + s.leftIndent);
    const std::int64_t marginRight = OnPage(page.rightEdge - paraRight + s.rightIndent);
    if (marginLeft != 0) xml.Attr("fo:margin-left", Inches(marginLeft));
    if (marginRight != 0) xml.Attr("fo:margin-right", Inches(marginRight));
    // The first-line indent applies to the paragraph's first line only,
    // not to the part after a page break.
    const std::int64_t textIndent = s.firstPiece ? std::int64_t{s.firstLineIndent} - s.leftIndent : 0;
    if (textIndent != 0 && marginLeft + textIndent >= 0 && marginLeft + textIndent <= kPageWidth) {
        xml.Attr("fo:text-indent", Inches(textIndent));
    }
    switch (s.align) {
        case Align::Left: break;
        case Align::Centre: xml.Attr("fo:text-align", "center"); break;
        case Align::Right: xml.Attr("fo:text-align", "end"); break;
    }
    if (s.lineSpacing > 0 && s.lineSpacing != kSingleSpacing) {
        // Capped at ten times single spacing, so the percentage never exceeds 1000.
        const std::int32_t spacing = std::min(s.lineSpacing, 10 * kSingleSpacing);
        xml.Attr("fo:line-height", Fixed(100.0 * spacing / kSingleSpacing, "%"));
    }
    if (s.breakBefore) xml.Attr("fo:break-before", "page");
    xml.Attr("style:justify-single-word", "false");
    // Tab positions are counted from the paragraph's left indent; stops at
    // or before it cannot be reached and are left out.
    std::vector<TabStop> tabs = s.tabs;
    // The sort has to be stable: of several stops at one position, the first in the paragraph's
    // own order is the one kept.
    std::stable_sort(tabs.begin(), tabs.end(), [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
    std::int64_t last = 0;
    bool open = false;
    for (const TabStop& tab : tabs) {
        const std::int64_t position = std::int64_t{tab.position} - page.left - marginLeft;
        // Since last starts at 0, this one test drops unreachable stops and duplicates alike. With
        // page.left 1440 and marginLeft 720, stops at 1440, 2880 and 2880 give -720, 720 and 720,
        // and only the first 720 is written.
        if (position <= last || position > kPageWidth) continue;
        last = position;
        // The enclosing element is started at the first stop that is kept, so a paragraph without
        // usable stops gets no empty list.
        if (!open) xml.Start("style:tab-stops");
        open = true;
        xml.Start("style:tab-stop");
        xml.Attr("style:position", Inches(position));
        if (tab.kind == TabKind::Decimal) {
            xml.Attr("style:type", "char");
            std::string alignChar;
            AppendUtf8(alignChar, tab.alignChar != 0 ? tab.alignChar : U'.');
            xml.Attr("style:char", alignChar);
        } else {
            xml.Attr("style:type", "left");
        }
        xml.End();
    }
    if (open) xml.End();
    xml.End();
    xml.End();
}

// The six flags fill the low byte and the size sits above them, so they cannot overlap: size 24 in
// bold italic gives 24 * 256 + 3 = 6147.
std::uint64_t SpanStyle::Key() const {
    const auto size = static_cast<std::uint32_t>(attrs.size);
    const unsigned bits = (attrs.bold ? 1u : 0u) | (attrs.italic ? 2u : 0u) | (attrs.underline ? 4u : 0u) |
                          (attrs.superscript ? 8u : 0u) | (attrs.subscript ? 16u : 0u) | (command ? 32u : 0u);
    return (std::uint64_t{size} << 8) | bits;
}

void WriteSpanStyle(XmlOut& xml, const std::string& name, const SpanStyle& s) {
    xml.Start("style:style");
    xml.Attr("style:name", name);
    xml.Attr("style:family", "text");
    xml.Start("style:text-properties");
    if (s.command) xml.Attr("fo:color", kCommandColour);
    // Sizes are in half points, so 24 is written as 12.0000pt; zero or less means the default
    // size.
    const int halfPoints = s.attrs.size > 0 ? s.attrs.size : kDefaultCharSize;
    const std::string size = Fixed(halfPoints / 2.0, "pt");
    xml.Attr("style:font-name", kFixedPitchFont);
    // OpenDocument keeps separate properties for Asian and complex scripts, so font, size, weight
    // and slant are set three times to look the same in all of them.
    xml.Attr("style:font-name-asian", kFixedPitchFont);
    xml.Attr("style:font-name-complex", kFixedPitchFont);
    xml.Attr("fo:font-size", size);
    xml.Attr("style:font-size-asian", size);
    xml.Attr("style:font-size-complex", size);
    if (s.attrs.bold) {
        xml.Attr("fo:font-weight", "bold");
        xml.Attr("style:font-weight-asian", "bold");
        xml.Attr("style:font-weight-complex", "bold");
    }
    if (s.attrs.italic) {
        xml.Attr("fo:font-style", "italic");
        xml.Attr("style:font-style-asian", "italic");
        xml.Attr("style:font-style-complex", "italic");
    }
    if (s.attrs.underline) {
        xml.Attr("style:text-underline-type", "single");
        xml.Attr("style:text-underline-style", "solid");
        xml.Attr("style:text-underline-width", "auto");
        xml.Attr("style:text-underline-color", "font-color");
    }
    // One attribute serves both positions, so superscript wins when both flags are set.
    if (s.attrs.superscript) xml.Attr("style:text-position", "super 58%");
    else if (s.attrs.subscript) xml.Attr("style:text-position", "sub 58%");
    xml.End();
    xml.End();
}

// Answers whether the run yields visible text; style is filled in either way. A tab counts without
// a look at its text, whereas other kinds need some.
bool SpanOf(const Run& run, bool commands, SpanStyle& style) {
    style.attrs = run.attrs;
    style.command = false;
    switch (run.kind) {
        case RunKind::PageBreak: return false;
        case RunKind::Tab: return true;
        case RunKind::Command:
            if (!commands) return false;
            style.command = true;
            return !run.text.empty();
        case RunKind::Text:
        case RunKind::TypedSpace: return !run.text.empty();
    }
    return false;
}

// Looks at the runs from..to-1. An empty range shows nothing, which is how Body passes over the
// gap between two adjacent page breaks.
bool PieceLayout::Shows(const Paragraph& para, std::size_t from, std::size_t to) const {
    for (std::size_t i = from; i < to; ++i) {
        if (para.runs[i].kind != RunKind::Command || commands_) return true;
    }
    return false;
}

// For the runs text, break, text, the visitor gets 0..1 and then 2..3 with breakBefore set and
// firstPiece cleared. Several breaks in a row merge into one, because breakPending_ is only a
// flag.
void PieceLayout::Body(const Paragraph& para, Visitor& visitor) {
    sawBody_ = true;
    style_.Take(para);
    style_.gap = Gap::None;
    style_.firstPiece = true;
    std::size_t start = 0;
    for (std::size_t i = 0; i < para.runs.size(); ++i) {
        if (para.runs[i].kind != RunKind::PageBreak) continue;
        if (Shows(para, start, i)) {
            style_.breakBefore = breakPending_;
            breakPending_ = false;
            visitor.Piece(style_, para, start, i);
            // Cleared only once a piece has been handed out, so hidden commands or a break at the
            // start do not cost the paragraph its first-line indent.
            style_.firstPiece = false;
        }
        breakPending_ = true;
        start = i + 1;
    }
    // A paragraph without runs is a blank line and still gets its piece; one holding nothing but a
    // page break or left-out commands gets none.
    if (para.runs.empty() || Shows(para, start, para.runs.size())) {
        style_.breakBefore = breakPending_;
        breakPending_ = false;
        visitor.Piece(style_, para, start, para.runs.size());
    }
    // Keeps the formatting, without the runs, for the empty paragraph that Finish may have to add.
    last_.align = para.align;
    last_.leftIndent = para.leftIndent;
    last_.rightIndent = para.rightIndent;
    last_.firstLineIndent = para.firstLineIndent;
    last_.lineSpacing = para.lineSpacing;
    last_.leftMargin = para.leftMargin;
    last_.rightMargin = para.rightMargin;
    last_.tabs = para.tabs;
}

void PieceLayout::Finish(Visitor& visitor) {
    const Paragraph empty;
    // Without any body paragraph, one empty piece with default formatting is handed out.
    if (!sawBody_) {
        style_ = ParagraphStyle{};
        style_.Take(empty);
        visitor.Piece(style_, empty, 0, 0);
    }
    // A break still pending has no later text to attach to, so an empty piece in the last
    // paragraph's formatting carries it; otherwise the final page would be lost.
    if (breakPending_) {
        style_ = ParagraphStyle{};
        style_.Take(last_);
        style_.breakBefore = true;
        breakPending_ = false;
        visitor.Piece(style_, empty, 0, 0);
    }
}

// Lines are passed on whole, neither split at page breaks nor touching the pending break of the
// body. The gap faces the body: after the last header line, before the first footer line.
void PieceLayout::Block(const std::vector<Paragraph>& lines, bool header, Visitor& visitor) const {
    ParagraphStyle style;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        style.Take(lines[i]);
        const bool apart = header ? i + 1 == lines.size() : i == 0;
        style.gap = apart ? (header ? Gap::After : Gap::Before) : Gap::None;
        visitor.Piece(style, lines[i], 0, lines[i].runs.size());
    }
}

}  // namespace pfshost
