// How the document's paragraphs become OpenDocument paragraphs and styles:
// the page, the pieces a paragraph is cut into at its page breaks, and the
// automatic styles those pieces and their runs take.  The writer goes over
// the document twice with the same layout: first to gather the styles
// (which OpenDocument places before the text), then to write the text.
//
// Layout choices: a US Letter page (8.5 by 11 inches) whose left and right
// margins are the document's first margins in force; paragraphs whose
// margins differ get the difference as paragraph indents.  Every run is set
// in a 12 pt (or the document's size) fixed-pitch font.  A page break
// inside a paragraph splits it, the second part starting on a new page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pfshost/document.h"
#include "host/document/run_spool.h"
#include "host/writers/package/xml_out.h"

namespace pfshost {

inline constexpr const char* kFixedPitchFont = "Courier New";
inline constexpr std::int32_t kPageWidthTwips = 8 * 1440 + 720;   // US Letter, 8.5 in

struct PageGeometry {
    std::int32_t left = 0;        // page margin, twips
    std::int32_t rightEdge = 0;   // where text ends, from the page's left edge
};
// The page's margins from the document's first margins, kept on the page
// and leaving room for some text whatever the document says.
PageGeometry PageFor(const DocumentFacts& facts);

// A property as OpenDocument names it, with its value written out
// ("fo:margin-left", "0.5000in").
struct Property {
    const char* name;
    std::string value;
};
struct TabStopProperties {
    std::string position;
    const char* type;           // "left" or "char"
    std::string alignChar;      // for "char"
};

std::vector<Property> PageProperties(PageGeometry page);
// The header's (or footer's) area on the page: as high as its lines, and a
// blank line's room between it and the body, which the page keeps.
std::vector<Property> HeaderFooterProperties(bool header);
void WritePageLayout(XmlOut& xml, const char* name, PageGeometry page);

// Room kept between a header or footer block and the body.
enum class Gap : std::uint8_t { None, After, Before };

// What an output paragraph's style depends on.
struct ParagraphStyle {
    Align align = Align::Left;
    std::int32_t leftIndent = 0, rightIndent = 0, firstLineIndent = 0;
    std::int32_t lineSpacing = kSingleSpacing;
    std::int32_t leftMargin = 0, rightMargin = 0;
    std::vector<TabStop> tabs;
    bool firstPiece = true;     // the paragraph's first line is in this piece
    bool breakBefore = false;   // the piece starts a new page
    Gap gap = Gap::None;

    void Take(const Paragraph& p);   // p's properties, the rest left as it is
    bool operator==(const ParagraphStyle&) const = default;
    std::string Key() const;
};
struct ParagraphProperties {
    std::vector<Property> properties;
    std::vector<TabStopProperties> tabs;   // in order of position
};
ParagraphProperties PropertiesOf(const ParagraphStyle& style, PageGeometry page);
void WriteParagraphStyle(XmlOut& xml, const std::string& name, const ParagraphStyle& style, PageGeometry page);

// What a run's style depends on.
struct SpanStyle {
    Attributes attrs;
    bool command = false;       // embedded-command text, in grey

    bool operator==(const SpanStyle&) const = default;
    std::uint64_t Key() const;
};
std::vector<Property> PropertiesOf(const SpanStyle& style);
void WriteSpanStyle(XmlOut& xml, const std::string& name, const SpanStyle& style);

// Text as OpenDocument lays it out, which collapses runs of white space:
// every space that follows another (or opens the paragraph) is a space of
// its own, and tabs and line ends are elements.
class TextPieces {
public:
    virtual ~TextPieces() = default;
    virtual void Chars(std::string_view text) = 0;   // as it stands (not yet made safe for XML)
    virtual void Spaces(std::size_t count) = 0;
    virtual void Tab() = 0;
    virtual void LineBreak() = 0;
};
// Splits text that may come in several pieces (a long run read in parts):
// spaces at a piece's end are owed to the next piece, so that the pieces
// give what their text would give whole.
class TextSplitter {
public:
    explicit TextSplitter(bool leadingSpace = true) : leadingSpace_(leadingSpace) {}
    void Add(std::string_view text, TextPieces& out);
    // Appends text to xml as it stands where Add would give it whole and
    // escaping would leave it so (printable ASCII but & < >, no space that
    // would be one of its own, none owed); else appends nothing and
    // answers false.
    bool AddPlain(std::string_view text, std::string& xml);
    // Gives the spaces still owed; the text so far ends here.
    void Flush(TextPieces& out) {
        if (spaces_ > 0) out.Spaces(spaces_);
        spaces_ = 0;
    }
    // Whether a space now would be one of its own (true at a paragraph's
    // start and after a line end, false after a tab or a character).
    bool LeadingSpace() const { return leadingSpace_; }
    void SetLeadingSpace(bool leadingSpace) { leadingSpace_ = leadingSpace; }

private:
    bool leadingSpace_;
    std::size_t spaces_ = 0;   // owed
};
// One piece of text whole; leadingSpace carries the state from run to run
// of a paragraph (true at its start).
void SplitText(std::string_view text, bool& leadingSpace, TextPieces& out);

// The few styles met last, with what a writer made of each (its name):
// most pieces and runs take one of the few before, known by comparing,
// without making a key.
template <class Style, class Value>
class RecentStyles {
public:
    const Value* Find(const Style& style) const {
        for (const Slot& slot : slots_)
            if (slot.used && slot.style == style) return &slot.value;
        return nullptr;
    }
    // In place of the one met longest ago.
    const Value& Remember(const Style& style, Value value) {
        Slot& slot = slots_[next_];
        next_ = (next_ + 1) % kSlots;
        slot.used = true;
        slot.style = style;
        slot.value = std::move(value);
        return slot.value;
    }

private:
    static constexpr std::size_t kSlots = 4;
    struct Slot {
        bool used = false;
        Style style;
        Value value;
    };
    std::array<Slot, kSlots> slots_;
    std::size_t next_ = 0;
};

// Styles by key, named in the order first met (prefix and a number).  A
// document has a handful; one made to have a new style in every paragraph
// keeps the table bounded: past kMaxStyles a style is not added, and the
// paragraphs that would take it take the first style instead.
template <class Style, class Key>
class StyleTable {
public:
    static constexpr std::size_t kMaxStyles = std::size_t{1} << 14;

    explicit StyleTable(std::string prefix) : prefix_(std::move(prefix)) {}
    void Add(const Style& style) {
        if (recent_.Find(style)) return;
        recent_.Remember(style, true);
        if (styles_.size() >= kMaxStyles) return;
        if (index_.emplace(style.Key(), styles_.size()).second) styles_.push_back(style);
    }
    // The name of a style added before (or of the first, for one that was
    // not); "" while the table is empty.
    std::string Name(const Style& style) const {
        if (styles_.empty()) return std::string();
        const auto it = index_.find(style.Key());
        return prefix_ + std::to_string(it == index_.end() ? 1 : it->second + 1);
    }
    // Whether Add would add style.
    bool WouldAdd(const Style& style) const {
        return styles_.size() < kMaxStyles && index_.find(style.Key()) == index_.end();
    }
    std::size_t Size() const { return styles_.size(); }
    const Style& At(std::size_t i) const { return styles_[i]; }
    std::string NameAt(std::size_t i) const { return prefix_ + std::to_string(i + 1); }

private:
    std::string prefix_;
    std::map<Key, std::size_t> index_;
    std::vector<Style> styles_;
    RecentStyles<Style, bool> recent_;   // added already
};
using ParagraphStyles = StyleTable<ParagraphStyle, std::string>;
using SpanStyles = StyleTable<SpanStyle, std::uint64_t>;

// The span style of runs[i], or false when the run shows nothing.
bool SpanOf(const Run& run, bool commands, SpanStyle& style);

// Cuts body paragraphs into the output's paragraphs, for every format that
// pages them alike (OpenDocument and EPUB): the text after a page break
// opens a paragraph on the next page; a break with nothing to show after
// it (the paragraph's end, or commands left out) is left to the paragraph
// that follows.  The first piece that shows anything carries the
// first-line indent, and an empty paragraph (an empty line) is kept.  Runs
// are read once, in order, so that a paragraph of any length (its runs in
// a spool) takes bounded memory.
class PieceLayout {
public:
    // An output paragraph: Open, its runs in order, Close.  A body piece
    // opens at its first run that shows (the commands left out before it
    // are not given); header and footer lines give every run.
    class Visitor {
    public:
        virtual ~Visitor() = default;
        // para: the paragraph the piece is cut from (its tab stops).
        virtual void Open(const ParagraphStyle& style, const Paragraph& para) = 0;
        // following: the runs after run (for a decimal tab stop, which
        // aligns the text that follows it).
        virtual void Add(const Run& run, const RunReader& following) = 0;
        virtual void Close() = 0;
    };

    explicit PieceLayout(bool commands) : commands_(commands) {}
    // para's properties, with its runs read from runs.
    void Body(const Paragraph& para, RunReader runs, Visitor& visitor);
    // After the last body paragraph: a document without text still has its
    // page, and a page break after the last paragraph still starts a page.
    void Finish(Visitor& visitor);
    // The styles of the pieces Finish would open now, in order.
    std::vector<ParagraphStyle> EndingStyles() const;
    // Header (or footer) lines; apart: the line nearest the body keeps a
    // blank line's room towards it (where no page style keeps it).
    void Block(const std::vector<KeptParagraph>& lines, bool header, bool apart, Visitor& visitor) const;
    // One header or footer line: one paragraph, whatever it holds.
    static void Line(const Paragraph& line, RunReader runs, Gap gap, Visitor& visitor);

private:
    static Gap GapOf(std::size_t i, std::size_t lines, bool header, bool apart);

    bool commands_;
    bool breakPending_ = false;
    bool sawBody_ = false;
    ParagraphStyle style_;     // of the piece being cut
    Paragraph last_;           // properties of the last body paragraph
};

}  // namespace pfshost
