#include "pathological.h"

namespace robust {
namespace {

using pfstest::B;
using pfstest::operator+;

constexpr std::uint8_t kCr = 0x0D;

bool IsWrite(const Variant& v) { return v.docType <= 3; }
bool IsTypes45(const Variant& v) { return v.docType == 4 || v.docType == 5; }
bool IsFc3(const Variant& v) { return v.docType == 6 && v.fcVersion == '3'; }

// What ends one line and opens the next, in the variant's encoding.
Bytes LineEnd(const Variant& v) {
    if (IsTypes45(v)) return {0x00};
    if (IsFc3(v)) return {kCr, 0x41, 0x01};  // hard-ended text line record
    return {kCr};
}

// Opens the body so that the text that follows stands inside a line.
Bytes Opening(const Variant& v) {
    if (IsTypes45(v)) return {0x00};
    if (IsFc3(v)) return {0x41, 0x01};
    if (IsWrite(v)) return {kCr};  // swallowed by the first line end rule
    return {};
}

Bytes Repeat(const Bytes& unit, std::size_t n) {
    Bytes out;
    out.reserve(n + unit.size());
    while (out.size() < n) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

Bytes HugeWord(const Variant& v, std::size_t n) {
    return Opening(v) + B("short") + LineEnd(v) + Repeat(B("A"), n) + LineEnd(v) + B("end");
}

Bytes Stars(const Variant& v, std::size_t n) { return Opening(v) + Repeat(B("*"), n); }

// Commands whose echo runs to the next star, and openings of commands that
// never close.
Bytes OpenCommands(const Variant& v, std::size_t n) {
    return Opening(v) + Repeat(B("*JUSTIFY *NEW *P text "), n / 2) + Repeat(B("*PRINTER "), n / 2);
}

// A lead byte followed by nothing but continuation bytes (First Choice
// 3.0); elsewhere a character whose attribute prefix runs on, right after
// a line end, so that the line end's lookahead passes the whole run.
Bytes Continuations(const Variant& v, std::size_t n) {
    if (IsFc3(v)) return Bytes{0x40} + Repeat({0x40}, n);
    return Opening(v) + B("a") + LineEnd(v) + Bytes{0xC1} + Repeat({0x40}, n);
}

Bytes HighBytes(const Variant& v, std::size_t n) { return Opening(v) + Repeat({0xFF}, n); }

// Each record announces 255 bytes; the last one runs past the end.  The
// first half stands at the start of the text, where the open consumes
// them; the second half inside a line, where the reader of types 4 and 5
// meets them (in the other variants they are text).
Bytes FormatRecords(const Variant& v, std::size_t n) {
    const Bytes records = Repeat({0x07, 0xFF, 0x01, 0x05, 0x4B}, n / 2);
    return records + Opening(v) + B("text") + records + Bytes{0x07, 0xFF};
}

Bytes LineOpeners(const Variant& v, std::size_t n) {
    return Opening(v) + Repeat({0x02}, n);
}

Bytes Rulers(const Variant& v, std::size_t n) {
    if (IsFc3(v)) {
        // Ruler records of hundreds of markers each, the last one unended.
        Bytes one = Bytes{0x0C, 0, 0, 0} + Repeat(B("T[T]T\xC2xT\xC5y"), 600) + Bytes{kCr};
        return Repeat(one, n) + Bytes{0x0C, 0, 0, 0} + Repeat(B("T"), 400);
    }
    return Opening(v) + Repeat(B("T[]"), n);
}

// Lines whose next word, as the line end's lookahead reads it, runs over
// the following line ends: in DocType 3 a character 0x80-0xBF takes the
// byte after it (the line end) in the lookahead only; in First Choice 2.0
// the lookahead passes a whole run of continuation bytes where the reader
// takes one and meets the line end after it.  Elsewhere the same bytes are
// plain text.
Bytes WordsOverLineEnds(const Variant& v, std::size_t n) {
    if (v.docType == 3) return Opening(v) + Repeat({0x80, kCr}, n);
    if (v.docType == 6 && !IsFc3(v)) return Repeat({0xC1, 0x40, 0x40, 0x0C}, n);
    return Opening(v) + Repeat({0xC1, 0x40, 0x40, kCr}, n);
}

Bytes LineEnds(const Variant& v, std::size_t n) {
    if (v.docType == 6 && !IsFc3(v)) return Repeat({0x0C, kCr}, n);
    return Repeat(LineEnd(v), n);
}

Bytes Spaces(const Variant& v, std::size_t n) {
    return Opening(v) + Repeat(B(" "), n) + LineEnd(v) + Repeat(B(" "), n);
}

Bytes AttributeSoup(const Variant& v, std::size_t n) {
    return Opening(v) + Repeat({0xC1, 0x5F, 0xC2, 0x40, 0x40, 0x42, 0x80, 0x1F}, n);
}

Bytes ShortLines(const Variant& v, std::size_t n) {
    return Opening(v) + Repeat(B("a") + LineEnd(v) + B("   bb ") + LineEnd(v), n);
}

}  // namespace

const std::vector<Variant>& Variants() {
    static const std::vector<Variant> variants{
        {"write-a", 1, 0},   {"write-b", 2, 0},   {"ibm", 3, 0},         {"prowrite1", 4, 0},
        {"prowrite2", 5, 0}, {"firstchoice2", 6, '2'}, {"firstchoice3", 6, '3'},
    };
    return variants;
}

const Variant* FindVariant(std::string_view name) {
    for (const Variant& v : Variants()) {
        if (name == v.name) return &v;
    }
    return nullptr;
}

const std::vector<Pathology>& Pathologies() {
    static const std::vector<Pathology> pathologies{
        {"huge-word", HugeWord},
        {"stars", Stars},
        {"open-commands", OpenCommands},
        {"continuations", Continuations},
        {"high-bytes", HighBytes},
        {"format-records", FormatRecords},
        {"line-openers", LineOpeners},
        {"rulers", Rulers},
        {"line-ends", LineEnds},
        {"spaces", Spaces},
        {"attribute-soup", AttributeSoup},
        {"short-lines", ShortLines},
        {"words-over-line-ends", WordsOverLineEnds},
    };
    return pathologies;
}

// The stored margin words of wide margins: column 0 and the widest right
// margin, 32766.
constexpr std::uint16_t kWideLeftWord = 1;
constexpr std::uint16_t kWideRightWord = 0x7FFF;

// What the documents of both families take alike: the header and footer
// lines, the margins and the body.
template <typename Doc>
Bytes Build(Doc& doc, const Bytes& body, bool withHeaderFooter, bool wideMargins) {
    if (withHeaderFooter) doc.hfText = {"Header one", "Header two *N*", "Footer \x0D one", "Footer two"};
    if (wideMargins) {
        doc.leftMarginWord = kWideLeftWord;
        doc.rightMarginWord = kWideRightWord;
    }
    doc.body = body;
    return doc.Build();
}

Bytes MakeDocument(const Variant& v, const Bytes& body, bool withHeaderFooter, bool wideMargins) {
    if (v.docType == 6) {
        pfstest::FirstChoiceDoc doc;
        doc.version = v.fcVersion;
        doc.tabColumns = {5, 10, 20};
        return Build(doc, body, withHeaderFooter, wideMargins);
    }
    pfstest::WriteDoc doc;
    doc.docType = v.docType;
    doc.tabSlots = {{15, 5}, {16, 12}, {15, 30}};
    return Build(doc, body, withHeaderFooter, wideMargins);
}

Bytes SampleDocument(const Variant& v, std::size_t n) {
    const Bytes body = v.docType == 6 ? pfstest::SampleFirstChoiceBody(v.fcVersion, n)
                                      : pfstest::SampleWriteBody(v.docType, n);
    return MakeDocument(v, body, true);
}

}  // namespace robust
