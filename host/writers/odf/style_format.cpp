#include "host/writers/odf/style_format.h"

#include <algorithm>
#include <cstdio>

namespace pfshost {

namespace {

constexpr std::int32_t kTwipsPerInch = 1440;
constexpr double kBlockGapInches = 1.0 / 6;   // one 12 pt line

std::string Fixed(double value, const char* unit) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.4f%s", value, unit);
    return buffer;
}

// A paragraph indent kept between 0 and the page's width.
std::int64_t OnPage(std::int64_t twips) { return std::clamp<std::int64_t>(twips, 0, kPageWidthTwips); }

// Tab positions are counted from the paragraph's left indent; stops at or
// before it cannot be reached and are left out.
std::vector<TabStopFormat> TabsOf(const std::vector<TabStop>& stops, std::int64_t indentAt) {
    std::vector<TabStop> tabs = stops;
    std::stable_sort(tabs.begin(), tabs.end(), [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
    std::vector<TabStopFormat> out;
    std::int64_t last = 0;
    for (const TabStop& tab : tabs) {
        const std::int64_t position = std::int64_t{tab.position} - indentAt;
        if (position <= last || position > kPageWidthTwips) continue;
        last = position;
        TabStopFormat stop;
        stop.position = position;
        if (tab.kind == TabKind::Decimal) {
            stop.decimal = true;
            if (tab.alignChar != 0) stop.alignChar = tab.alignChar;
        }
        out.push_back(stop);
    }
    return out;
}

}  // namespace

ParagraphFormat FormatOf(const ParagraphStyle& s, PageGeometry page) {
    ParagraphFormat f;
    f.gap = s.gap;
    // Measured in 64 bits and kept within the page: the values are
    // whatever the module sent.
    const bool ownMargins = s.leftMargin > 0 || s.rightMargin > 0;
    const std::int64_t paraLeft = ownMargins ? s.leftMargin : page.left;
    const std::int64_t paraRight = ownMargins ? s.rightMargin : page.rightEdge;
    f.marginLeft = OnPage(paraLeft - page.left + s.leftIndent);
    f.marginRight = OnPage(page.rightEdge - paraRight + s.rightIndent);
    // The first-line indent applies to the paragraph's first line only,
    // not to the part after a page break.
    const std::int64_t textIndent = s.firstPiece ? std::int64_t{s.firstLineIndent} - s.leftIndent : 0;
    if (f.marginLeft + textIndent >= 0 && f.marginLeft + textIndent <= kPageWidthTwips) f.textIndent = textIndent;
    f.align = s.align;
    if (s.lineSpacing > 0) f.lineSpacing = std::min(s.lineSpacing, 10 * kSingleSpacing);
    f.breakBefore = s.breakBefore;
    f.tabs = TabsOf(s.tabs, page.left + f.marginLeft);
    return f;
}

SpanFormat FormatOf(const SpanStyle& s) {
    SpanFormat f;
    f.command = s.command;
    f.halfPoints = s.attrs.size > 0 ? s.attrs.size : kDefaultCharSize;
    f.bold = s.attrs.bold;
    f.italic = s.attrs.italic;
    f.underline = s.attrs.underline;
    if (s.attrs.superscript) f.position = TextPosition::Super;
    else if (s.attrs.subscript) f.position = TextPosition::Sub;
    return f;
}

std::string InchesText(std::int64_t twips) { return Fixed(static_cast<double>(twips) / kTwipsPerInch, "in"); }

std::string PointsText(int halfPoints) { return Fixed(halfPoints / 2.0, "pt"); }

std::string LineHeightText(std::int32_t lineSpacing) { return Fixed(100.0 * lineSpacing / kSingleSpacing, "%"); }

std::string BlockGapText() { return Fixed(kBlockGapInches, "in"); }

}  // namespace pfshost
