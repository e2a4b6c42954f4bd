// The document model of the host: what the module's callbacks describe,
// gathered into header and footer blocks and body paragraphs.
//
// Meanings used everywhere in the host:
// - attribute codes 2 bold, 3 italic, 4 underline, 10 subscript,
//   11 superscript; character size in half points (24 is 12 pt);
// - measures in 1/1440 inch (twips); margins and tab positions from the
//   page's left edge, one character column being 144 (1/10 inch);
// - the left indent is measured from the left margin, and so is the
//   first-line indent (a first line with 5 leading spaces and later lines
//   with 2 give leftIndent 288 and firstLineIndent 720);
// - typed characters (class 7) are embedded-command text, or typed spaces
//   when they stand outside a command;
// - a special character of code 4 is a page break.
//
// Paragraph properties are those in force when the paragraph ended: the
// module sends indents (and, for some kinds, spacing) just before the
// break that ends a paragraph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pfsfilter/pfsfilter.h"

namespace pfshost {

inline constexpr std::int32_t kTwipsPerColumn = SO_COLUMN_WIDTH;
inline constexpr std::int32_t kSingleSpacing = SO_LINE_SPACING_SINGLE;
inline constexpr std::int32_t kDoubleSpacing = SO_LINE_SPACING_DOUBLE;
inline constexpr int kDefaultCharSize = SO_CHAR_SIZE_DEFAULT;   // half points

enum class Align { Left, Right, Centre };

enum class TabKind { Ordinary, Decimal };

struct TabStop {
    std::int32_t position = 0;      // twips from the page's left edge
    TabKind kind = TabKind::Ordinary;
    char32_t alignChar = 0;         // '.' for a decimal stop, else 0

    bool operator==(const TabStop&) const = default;
};

struct Attributes {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool superscript = false;
    bool subscript = false;
    int size = kDefaultCharSize;    // half points

    bool operator==(const Attributes&) const = default;
    bool Plain() const { return !bold && !italic && !underline && !superscript && !subscript; }
};

// One piece of a paragraph's content.
enum class RunKind {
    Text,        // characters of the document (text holds them, UTF-8)
    Tab,         // a tab character: advance to the next tab stop (text empty)
    PageBreak,   // a page break (text empty)
    Command,     // embedded-command text, stars included (UTF-8)
    TypedSpace,  // spaces the module sent as typed characters (blank lines)
};

struct Run {
    RunKind kind = RunKind::Text;
    std::string text;               // UTF-8; empty for Tab and PageBreak
    Attributes attrs;

    bool operator==(const Run&) const = default;
};

struct Paragraph {
    Align align = Align::Left;
    std::int32_t leftIndent = 0;        // twips from the left margin
    std::int32_t rightIndent = 0;       // twips
    std::int32_t firstLineIndent = 0;   // twips from the left margin
    std::int32_t lineSpacing = kSingleSpacing;   // 240 single, 480 double
    std::int32_t leftMargin = 0;        // twips from the page's left edge
    std::int32_t rightMargin = 0;       // twips from the page's left edge
    std::vector<TabStop> tabs;          // in force, in the order received
    std::vector<Run> runs;

    // True when the paragraph holds nothing at all (an empty line).
    bool Empty() const { return runs.empty(); }
};

enum class Block { Body, Header, Footer };

// The seven kinds of document the host tells apart.
enum class Kind {
    PfsWriteA,
    PfsWriteB,
    IbmWritingAssistant,
    ProfessionalWrite1,
    ProfessionalWrite2,
    FirstChoice2,
    FirstChoice3,
};

inline bool IsFirstChoice(Kind kind) { return kind == Kind::FirstChoice2 || kind == Kind::FirstChoice3; }
// Professional Write sends a paragraph's spacing as it stands in the text.
inline bool IsProfessionalWrite(Kind kind) {
    return kind == Kind::ProfessionalWrite1 || kind == Kind::ProfessionalWrite2;
}

// What the host knows about the document besides its content.
struct DocumentFacts {
    std::string fileName;       // base name of the input ("-" for standard input)
    std::string kindName;       // the kind's name as the module gave it (FilterInfo)
    std::uint16_t typeId = 0;   // 1012..1017, 1058
    Kind kind = Kind::PfsWriteA;
    // The kind's family number (1..6) and First Choice version (2 or 3,
    // else 0), as --identify --json, --info and the trace write them.
    int docType = 0;
    int firstChoiceVersion = 0;
    std::string encoding;       // code page the characters were decoded from
    std::uint64_t fileSize = 0;
    std::string sha256;         // of the input's bytes, hex; "" when not computed
    // A pipe or a device went on past the document: fileSize and sha256
    // are of the bytes read, up to the document's end.
    bool readToDocumentEnd = false;
    std::int32_t leftMargin = 0;    // margins first in force, twips
    std::int32_t rightMargin = 0;
    std::uint64_t paragraphs = 0;   // body paragraphs
    std::uint64_t headerLines = 0;
    std::uint64_t footerLines = 0;
    std::uint64_t characters = 0;   // characters and typed characters received
    std::uint64_t pageBreaks = 0;
    std::uint64_t callbacks = 0;
    bool truncated = false;         // the end-of-text byte was missing
};

struct Document {
    DocumentFacts facts;
    std::vector<Paragraph> header;  // header lines, in order
    std::vector<Paragraph> footer;  // footer lines, in order
    std::vector<Paragraph> body;
};

}  // namespace pfshost
