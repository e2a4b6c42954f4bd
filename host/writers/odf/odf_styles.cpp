/*
 * Turns page margins, paragraphs and runs into OpenDocument properties and styles, and cuts
 * paragraphs and text into the pieces a writer puts out. A style is reduced to a compact key for
 * the style tables, and goes through FormatOf to a property list before it is written as XML.
 * PieceLayout hands each output paragraph to a visitor as Open, its runs and Close; it carries a
 * pending page break between paragraphs, so bodies must come in document order with Finish after
 * the last. TextSplitter carries its white-space state and owed spaces between calls in the same
 * way.
 */
#include "host/writers/odf/odf_styles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/base/utf8.h"
#include "host/writers/odf/style_format.h"

namespace pfshost {

namespace {

constexpr std::int32_t kDefaultLeftMargin = 10 * kTwipsPerColumn;   // 1 in
constexpr std::int32_t kDefaultRightMargin = 75 * kTwipsPerColumn;  // 7.5 in from the left edge
constexpr std::int32_t kNarrowestBody = 5 * kTwipsPerColumn;        // half an inch of text at least

// Four bytes, lowest first, so that numbers in a key have one width and need no separators. The
// unsigned copy keeps the shifts well defined for negative indents: -2 gives FE FF FF FF.
void Put32(std::string& key, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) key += static_cast<char>((u >> shift) & 0xFF);
}

}  // namespace

PageGeometry PageFor(const DocumentFacts& facts) {
    PageGeometry page{kDefaultLeftMargin, kDefaultRightMargin};
    // One margin above zero is enough to drop both defaults; the other is then clamped as it
    // stands.
    if (facts.leftMargin > 0 || facts.rightMargin > 0) {
        // The left margin is settled first because the right edge's lower bound is built on it.
        // Its cap of 12240 - 720 = 11520 also keeps that bound within the page, as std::clamp
        // needs. A left margin of 12000 becomes 11520, and the right edge can then only be 12240.
        page.left = std::clamp(facts.leftMargin, 0, kPageWidthTwips - kNarrowestBody);
        page.rightEdge = std::clamp(facts.rightMargin, page.left + kNarrowestBody, kPageWidthTwips);
    }
    return page;
}

// rightEdge is measured from the page's left edge, so the right margin is what remains of the
// width: by default 12240 - 10800 = 1440 twips, one inch.
std::vector<Property> PageProperties(PageGeometry page) {
    return {{"fo:page-width", InchesText(kPageWidthTwips)},
            {"fo:page-height", "11.0000in"},
            {"fo:margin-top", "1.0000in"},
            {"fo:margin-bottom", "1.0000in"},
            {"fo:margin-left", InchesText(page.left)},
            {"fo:margin-right", InchesText(kPageWidthTwips - page.rightEdge)},
            {"style:print-orientation", "portrait"},
            {"style:writing-mode", "lr-tb"}};
}

// The gap goes on the side that faces the body: below a header, above a footer.
std::vector<Property> HeaderFooterProperties(bool header) {
    return {{"fo:min-height", "0in"}, {header ? "fo:margin-bottom" : "fo:margin-top", BlockGapText()}};
}

void WritePageLayout(XmlOut& xml, const char* name, PageGeometry page) {
    xml.Start("style:page-layout");
    xml.Attr("style:name", name);
    xml.Start("style:page-layout-properties");
    for (const Property& p : PageProperties(page)) xml.Attr(p.name, p.value);
    xml.End();
    // Each pass closes two elements, the properties and then the header or footer style around
    // them, while the page layout stays open until both are done.
    for (const bool header : {true, false}) {
        xml.Start(header ? "style:header-style" : "style:footer-style");
        xml.Start("style:header-footer-properties");
        for (const Property& p : HeaderFooterProperties(header)) xml.Attr(p.name, p.value);
        xml.End();
        xml.End();
    }
    xml.End();
}

// firstPiece, breakBefore and gap are not touched, so a caller that reuses a style must set them
// itself, as PieceLayout::Body does. A new paragraph property has to be copied here, in the last_
// assignments of Body, and added to Key.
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

// Styles with equal keys share one entry in the style table, so every field that changes the
// output must be in here. The fixed part takes 27 bytes and each tab stop 9, which keeps two
// different tab lists from giving the same bytes.
std::string ParagraphStyle::Key() const {
    std::string key;
    key.reserve(32 + tabs.size() * 9);
    key += static_cast<char>(align);
    key += static_cast<char>(gap);
    // Two flags in one byte: a first piece that also starts a page gives 3, a later piece that
    // starts a page gives 2.
    key += static_cast<char>((firstPiece ? 1 : 0) | (breakBefore ? 2 : 0));
    for (std::int32_t v : {leftIndent, rightIndent, firstLineIndent, lineSpacing, leftMargin, rightMargin}) Put32(key, v);
    for (const TabStop& tab : tabs) {
        key += static_cast<char>(tab.kind);
        Put32(key, tab.position);
        Put32(key, static_cast<std::int32_t>(tab.alignChar));
    }
    return key;
}

// Zero margins and indents, left alignment and single spacing are left out, so that the parent
// style's values hold for them.
ParagraphProperties PropertiesOf(const ParagraphStyle& style, PageGeometry page) {
    const ParagraphFormat f = FormatOf(style, page);
    ParagraphProperties out;
    auto& props = out.properties;
    if (f.gap == Gap::Before) props.push_back({"fo:margin-top", BlockGapText()});
    if (f.gap == Gap::After) props.push_back({"fo:margin-bottom", BlockGapText()});
    if (f.marginLeft != 0) props.push_back({"fo:margin-left", InchesText(f.marginLeft)});
    if (f.marginRight != 0) props.push_back({"fo:margin-right", InchesText(f.marginRight)});
    if (f.textIndent != 0) props.push_back({"fo:text-indent", InchesText(f.textIndent)});
    switch (f.align) {
        case Align::Left: break;
        case Align::Centre: props.push_back({"fo:text-align", "center"}); break;
        case Align::Right: props.push_back({"fo:text-align", "end"}); break;
    }
    if (f.lineSpacing != kSingleSpacing) props.push_back({"fo:line-height", LineHeightText(f.lineSpacing)});
    if (f.breakBefore) props.push_back({"fo:break-before", "page"});
    props.push_back({"style:justify-single-word", "false"});
    for (const TabStopFormat& tab : f.tabs) {
        TabStopProperties stop{InchesText(tab.position), "left", ""};
        // A decimal tab becomes a "char" stop aligned on the tab's own character, written in
        // UTF-8; the other stops are all "left" with no character, and the writer then leaves out
        // style:char.
        if (tab.decimal) {
            stop.type = "char";
            AppendUtf8(stop.alignChar, tab.alignChar);
        }
        out.tabs.push_back(std::move(stop));
    }
    return out;
}

void WriteParagraphStyle(XmlOut& xml, const std::string& name, const ParagraphStyle& s, PageGeometry page) {
    const ParagraphProperties props = PropertiesOf(s, page);
    xml.Start("style:style");
    xml.Attr("style:name", name);
    xml.Attr("style:family", "paragraph");
    xml.Attr("style:parent-style-name", "Standard");
    xml.Start("style:paragraph-properties");
    // The attributes must be written before the tab stops are started, since these are child
    // elements of the same properties element.
    for (const Property& p : props.properties) xml.Attr(p.name, p.value);
    if (!props.tabs.empty()) {
        xml.Start("style:tab-stops");
        for (const TabStopProperties& tab : props.tabs) {
            xml.Start("style:tab-stop");
            xml.Attr("style:position", tab.position);
            xml.Attr("style:type", tab.type);
            if (!tab.alignChar.empty()) xml.Attr("style:char", tab.alignChar);
            xml.End();
        }
        xml.End();
    }
    xml.End();
    xml.End();
}

// The flags take bits 0 to 5 and the size starts at bit 8, so neither can run into the other. Size
// 24 with bold and underline gives 24 * 256 + 5 = 6149. No key goes past 40 bits, so the all-ones
// value PieceWriter starts with matches none.
std::uint64_t SpanStyle::Key() const {
    const auto size = static_cast<std::uint32_t>(attrs.size);
    const unsigned bits = (attrs.bold ? 1u : 0u) | (attrs.italic ? 2u : 0u) | (attrs.underline ? 4u : 0u) |
                          (attrs.superscript ? 8u : 0u) | (attrs.subscript ? 16u : 0u) | (command ? 32u : 0u);
    return (std::uint64_t{size} << 8) | bits;
}

std::vector<Property> PropertiesOf(const SpanStyle& style) {
    const SpanFormat f = FormatOf(style);
    std::vector<Property> props;
    if (f.command) props.push_back({"fo:color", kCommandColour});
    const std::string size = PointsText(f.halfPoints);
    // OpenDocument keeps separate properties for Western, Asian and complex scripts. Font, size,
    // weight and slant are set for all three so that a run looks the same whatever its characters.
    for (const char* name : {"style:font-name", "style:font-name-asian", "style:font-name-complex"}) {
        props.push_back({name, kFixedPitchFont});
    }
    for (const char* name : {"fo:font-size", "style:font-size-asian", "style:font-size-complex"}) {
        props.push_back({name, size});
    }
    if (f.bold) {
        for (const char* name : {"fo:font-weight", "style:font-weight-asian", "style:font-weight-complex"}) {
            props.push_back({name, "bold"});
        }
    }
    if (f.italic) {
        for (const char* name : {"fo:font-style", "style:font-style-asian", "style:font-style-complex"}) {
            props.push_back({name, "italic"});
        }
    }
    if (f.underline) {
        props.push_back({"style:text-underline-type", "single"});
        props.push_back({"style:text-underline-style", "solid"});
        props.push_back({"style:text-underline-width", "auto"});
        props.push_back({"style:text-underline-color", "font-color"});
    }
    if (f.position == TextPosition::Super) props.push_back({"style:text-position", "super 58%"});
    if (f.position == TextPosition::Sub) props.push_back({"style:text-position", "sub 58%"});
    return props;
}

void WriteSpanStyle(XmlOut& xml, const std::string& name, const SpanStyle& s) {
    xml.Start("style:style");
    xml.Attr("style:name", name);
    xml.Attr("style:family", "text");
    xml.Start("style:text-properties");
    for (const Property& p : PropertiesOf(s)) xml.Attr(p.name, p.value);
    xml.End();
    xml.End();
}

void TextSplitter::Add(std::string_view text, TextPieces& out) {
    // The state in locals through the loop: out may be anything.
    bool leadingSpace = leadingSpace_;
    std::size_t spaces = spaces_;
    std::size_t begin = 0;   // of the characters not yet given
    // Hands on the characters from begin up to end, if there are any. A caller that drops the
    // character at end then moves begin past it.
    auto flush = [&](std::size_t end) {
        if (end > begin) out.Chars(text.substr(begin, end - begin));
        begin = end;
    };
    // Characters but a space, a tab and a line end go as they stand.
    const auto ordinary = [](char c) {
        return static_cast<unsigned char>(c) > ' ' || (c != ' ' && c != '\t' && c != '\n' && c != '\r');
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // The first space after a character stays in the text; each further one is counted
        // instead. After a character, "a  b" gives Chars "a ", Spaces 1, Chars "b".
        if (c == ' ') {
            if (leadingSpace) {
                flush(i);
                ++spaces;
                begin = i + 1;
            } else {
                leadingSpace = true;
            }
            ++i;
            continue;
        }
        // Owed spaces go out before whatever ends them. No characters can be waiting at this
        // point, since each counted space flushed those before it, so the order of the text holds.
        if (spaces > 0) {
            out.Spaces(spaces);
            spaces = 0;
        }
        if (c == '\t' || c == '\n' || c == '\r') {
            flush(i);
            begin = i + 1;
            if (c == '\t') out.Tab();
            else out.LineBreak();
            // A space after a tab may stand as plain text, while one after a line end must be
            // counted.
            leadingSpace = c != '\t';
            ++i;
            continue;
        }
        // The rest of the word at once.
        leadingSpace = false;
        ++i;
        while (i < text.size() && ordinary(text[i])) ++i;
    }
    // Gives the rest of the characters, a single trailing space included. Counted spaces stay owed
    // in spaces_ until the next Add or Flush.
    flush(text.size());
    leadingSpace_ = leadingSpace;
    spaces_ = spaces;
}

namespace {

// Eight bytes at a time: the high bit of each byte that is c.
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHigh = 0x8080808080808080u;
// The exclusive or makes matching bytes zero. Adding 0x7F to the low seven bits sets the high bit
// of any byte where they are not zero, and cannot carry into the next byte, so the answer is exact
// for each byte. With c a space, 0x20 gives 0 + 7F = 7F and is marked; 0x21 gives 1 + 7F = 80 and
// is not.
std::uint64_t BytesEqual(std::uint64_t w, unsigned char c) {
    const std::uint64_t v = w ^ (kOnes * c);
    return ~(((v & ~kHigh) + ~kHigh) | v) & kHigh;
}
// ... and of each byte below 0x21 or past ASCII.
std::uint64_t BytesBelowBang(std::uint64_t w) { return (~((w & ~kHigh) + kOnes * 0x5F) & kHigh) | (w & kHigh); }

}  // namespace

// Nothing is changed before the whole text has passed, so after false the caller can give the same
// text to Add.
bool TextSplitter::AddPlain(std::string_view text, std::string& xml) {
    // Owed spaces must come before this text, and only Add puts them out.
    if (spaces_ > 0) return false;
    // Whether the character before is a space (or a space here would be
    // one of its own).
    bool space = leadingSpace_;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, sizeof w);
        const std::uint64_t spaces = BytesEqual(w, ' ');
        const std::uint64_t markup = BytesEqual(w, '&') | BytesEqual(w, '<') | BytesEqual(w, '>') | BytesEqual(w, 0x7F);
        // Shifting by one byte lays each space's mark over the character after it, and the 0x80
        // stands for a space just before this word. In "ab  cdef" the marks at 2 and 3 move to 3
        // and 4, so byte 3 is found doubled. This relies on the first character being the lowest
        // byte of the word.
        const std::uint64_t doubled = spaces & ((spaces << 8) | (space ? 0x80u : 0u));
        if (((BytesBelowBang(w) & ~spaces) | markup | doubled) != 0) return false;
        // The top bit is the mark of the eighth character, carried into the next word or the loop
        // below.
        space = (spaces >> 63) != 0;
    }
    // The last characters, fewer than eight, under the same rules one at a time.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            if (space) return false;
            space = true;
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 0x7F || c == '&' || c == '<' || c == '>') return false;
        space = false;
    }
    xml += text;
    leadingSpace_ = space;
    return true;
}

// The splitter lives for this call only, so its owed spaces are flushed here and just leadingSpace
// passes to the next run.
void SplitText(std::string_view text, bool& leadingSpace, TextPieces& out) {
    TextSplitter splitter(leadingSpace);
    splitter.Add(text, out);
    splitter.Flush(out);
    leadingSpace = splitter.LeadingSpace();
}

// style is filled in even when the answer is false. A tab counts as showing whatever its text,
// while text and commands need at least one character.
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

// For the runs "a", page break, "b", the visitor gets a piece with "a", then a second one with
// breakBefore set and firstPiece cleared.
void PieceLayout::Body(const Paragraph& para, RunReader runs, Visitor& visitor) {
    sawBody_ = true;
    style_.Take(para);
    style_.gap = Gap::None;
    style_.firstPiece = true;
    bool open = false;
    bool anyRun = false;
    // A piece opens at its first run that shows and closes at the next
    // page break or the paragraph's end.
    auto openPiece = [&] {
        // The break may come from an earlier paragraph. It is cleared once used, so that only one
        // piece takes it.
        style_.breakBefore = breakPending_;
        breakPending_ = false;
        visitor.Open(style_, para);
        open = true;
    };
    while (const Run* run = runs.Next()) {
        anyRun = true;
        if (run->kind == RunKind::PageBreak) {
            // A break before anything has shown closes nothing and leaves firstPiece set, so the
            // text after it still gets the first-line indent. The pending break is a flag, not a
            // count: two breaks in a row start one page.
            if (open) {
                visitor.Close();
                open = false;
                style_.firstPiece = false;
            }
            breakPending_ = true;
            continue;
        }
        if (!open) {
            // Left-out commands are skipped only while no piece is open; later ones reach the
            // visitor, which has to drop them itself, for example by SpanOf.
            if (run->kind == RunKind::Command && !commands_) continue;
            openPiece();
        }
        visitor.Add(*run, runs);
    }
    // Only a paragraph with no runs at all is kept as an empty line. One that holds just a page
    // break or left-out commands opens no piece.
    if (!anyRun) openPiece();
    if (open) visitor.Close();
    last_.align = para.align;
    last_.leftIndent = para.leftIndent;
    last_.rightIndent = para.rightIndent;
    last_.firstLineIndent = para.firstLineIndent;
    last_.lineSpacing = para.lineSpacing;
    last_.leftMargin = para.leftMargin;
    last_.rightMargin = para.rightMargin;
    last_.tabs = para.tabs;
}

// The styles are worked out before the pending break is cleared, as EndingStyles reads it.
void PieceLayout::Finish(Visitor& visitor) {
    for (const ParagraphStyle& style : EndingStyles()) {
        visitor.Open(style, last_);
        visitor.Close();
    }
    breakPending_ = false;
}

// Gives one style at most: a break can only become pending in Body, which also sets sawBody_. The
// piece after a final break takes the last paragraph's properties.
std::vector<ParagraphStyle> PieceLayout::EndingStyles() const {
    std::vector<ParagraphStyle> styles;
    ParagraphStyle style;
    style.Take(last_);
    if (!sawBody_) styles.push_back(style);
    if (breakPending_) {
        style.breakBefore = true;
        styles.push_back(style);
    }
    return styles;
}

// Works without the body's state, so it neither uses nor clears a pending page break, and
// page-break runs are passed to the visitor like any other.
void PieceLayout::Line(const Paragraph& line, RunReader runs, Gap gap, Visitor& visitor) {
    ParagraphStyle style;
    style.Take(line);
    style.gap = gap;
    visitor.Open(style, line);
    while (const Run* run = runs.Next()) visitor.Add(*run, runs);
    visitor.Close();
}

Gap PieceLayout::GapOf(std::size_t i, std::size_t lines, bool header, bool apart) {
    const bool nearest = header ? i + 1 == lines : i == 0;
    return apart && nearest ? (header ? Gap::After : Gap::Before) : Gap::None;
}

void PieceLayout::Block(const std::vector<KeptParagraph>& lines, bool header, bool apart, Visitor& visitor) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Line(lines[i].paragraph, lines[i].Runs(), GapOf(i, lines.size(), header, apart), visitor);
    }
}

}  // namespace pfshost
