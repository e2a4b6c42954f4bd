// What the layout's paragraph and span styles look like, as measures of
// their own: the margins, indents, alignment, spacing, page break and tab
// stops of a paragraph, the font and attributes of a span.  The OpenDocument
// output writes them as style properties (odf_styles.cpp), the EPUB output
// as CSS (epub/epub_package.cpp), so that both show a style alike.  Values
// are written the same way in both (inches, points and per cent with four
// decimals).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pfshost/document.h"
#include "host/writers/odf/odf_styles.h"

namespace pfshost {

struct TabStopFormat {
    std::int64_t position = 0;   // twips from the paragraph's left indent
    bool decimal = false;
    char32_t alignChar = U'.';   // for a decimal stop
};

struct ParagraphFormat {
    Gap gap = Gap::None;              // a 12 pt line's room above (Before) or below (After)
    std::int64_t marginLeft = 0;      // twips inside the page's text area, 0 for none
    std::int64_t marginRight = 0;
    std::int64_t textIndent = 0;      // of the first line from marginLeft, 0 for none
    Align align = Align::Left;
    std::int32_t lineSpacing = kSingleSpacing;   // twips a line, at most ten single lines
    bool breakBefore = false;         // starts a new page
    std::vector<TabStopFormat> tabs;  // reachable stops, in order of position
};
ParagraphFormat FormatOf(const ParagraphStyle& style, PageGeometry page);

enum class TextPosition : std::uint8_t { Normal, Super, Sub };

struct SpanFormat {
    bool command = false;        // embedded-command text, in kCommandColour
    int halfPoints = kDefaultCharSize;
    bool bold = false, italic = false, underline = false;
    TextPosition position = TextPosition::Normal;   // superscript or subscript, at 58%
};
SpanFormat FormatOf(const SpanStyle& style);

inline constexpr const char* kCommandColour = "#666666";

// Values as both outputs write them: "0.5000in", "12.0000pt", "200.0000%".
std::string InchesText(std::int64_t twips);
std::string PointsText(int halfPoints);
std::string LineHeightText(std::int32_t lineSpacing);   // per cent of a single line
std::string BlockGapText();                             // the room a Gap keeps

}  // namespace pfshost
