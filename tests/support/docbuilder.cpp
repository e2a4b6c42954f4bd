#include "support/docbuilder.h"

#include <algorithm>

namespace pfstest {

Bytes B(std::string_view text) {
    Bytes out;
    out.reserve(text.size());
    for (char c : text) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Truncate(Bytes doc, std::size_t size) {
    if (size < doc.size()) doc.resize(size);
    return doc;
}

namespace {

void PutWord(Bytes& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutText(Bytes& out, std::size_t at, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) out[at + i] = static_cast<std::uint8_t>(text[i]);
}

// One header or footer line: its length byte, then as much of its text as
// the line's area holds.
void PutHdrFtrLine(Bytes& out, std::size_t lengthAt, std::size_t capacity,
                   const std::string& text, int length) {
    const int stored = length >= 0 ? length : static_cast<int>(std::min<std::size_t>(text.size(), 255));
    out[lengthAt] = static_cast<std::uint8_t>(stored);
    PutText(out, lengthAt + 1, std::string_view(text).substr(0, std::min(text.size(), capacity)));
}

}  // namespace

Bytes WriteDoc::Build() const {
    static constexpr const char* kSignatures[] = {"WRD PC", "WRD PC", "IBM   ", "TYPE 3", "TYPE 4"};
    Bytes out(layout::kWriteHeaderSize, 0);

    PutWord(out, 10, leftMarginWord);
    PutWord(out, 12, rightMarginWord);
    const std::size_t slots = std::min<std::size_t>(tabSlots.size(), 78);
    for (std::size_t i = 0; i < slots; ++i) {
        out[16 + 2 * i] = tabSlots[i].first;
        PutWord(out, 172 + 2 * i, tabSlots[i].second);
    }

    // Each text runs from the byte after its length byte up to the next
    // length byte (the last one up to the signature).
    static constexpr std::array<std::size_t, 4> kCapacity{73, 81, 73, 82};
    for (int n = 0; n < 4; ++n) {
        PutHdrFtrLine(out, layout::kWriteHfLength[n], kCapacity[n], hfText[n], hfLength[n]);
    }

    const std::string sig =
        !signature.empty() ? signature
                           : std::string(kSignatures[std::clamp(docType, 1, 5) - 1]);
    PutText(out, layout::kWriteSignature, std::string_view(sig).substr(0, 6));
    const int version = versionByte >= 0 ? versionByte : (docType == 2 ? '2' : '1');
    out[layout::kWriteVersion] = static_cast<std::uint8_t>(version);

    PutWord(out, 822, headerAlignWord);
    PutWord(out, 824, footerAlignWord);
    out[828] = headerAttr;
    out[830] = footerAttr;

    out.reserve(out.size() + beforeText.size() + 1 + body.size());
    out.insert(out.end(), beforeText.begin(), beforeText.end());
    out.push_back(0x0C);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes FirstChoiceDoc::Build() const {
    Bytes out(layout::kFirstChoiceHeaderSize, 0);

    PutWord(out, 0, leftMarginWord);
    PutWord(out, 2, rightMarginWord);
    PutText(out, layout::kFirstChoiceSignature, "GERBILDOC");
    out[layout::kFirstChoiceVersion] = static_cast<std::uint8_t>(version);

    for (int n = 0; n < 4; ++n) {
        PutHdrFtrLine(out, layout::kFirstChoiceHfLength[n], 81, hfText[n], hfLength[n]);
    }

    out[356] = static_cast<std::uint8_t>(headerAlign);
    out[357] = static_cast<std::uint8_t>(footerAlign);
    out[359] = static_cast<std::uint8_t>(footerAttrLetters[0]);
    out[360] = static_cast<std::uint8_t>(footerAttrLetters[1]);
    out[363] = static_cast<std::uint8_t>(headerAttrLetters[0]);
    out[364] = static_cast<std::uint8_t>(headerAttrLetters[1]);

    const std::size_t ruler = layout::kFirstChoiceRuler;
    if (!rulerOverride.empty()) {
        const std::size_t n = std::min(rulerOverride.size(), out.size() - ruler);
        std::copy_n(rulerOverride.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(ruler));
    } else if (version == '2' || version == '3') {
        for (int col : tabColumns) {
            if (col >= 0 && col < 248) out[ruler + col / 8] |= static_cast<std::uint8_t>(1u << (col % 8));
        }
    } else {
        for (int col : tabColumns) {
            if (col >= 0 && col < 99) out[ruler + col] = 0x01;
        }
    }

    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// ---------------------------------------------------------------------------
// Sample bodies.  Paragraphs of prose wrapped for the default margins (text
// from column 10 to 70), some with a first-line or a block indent, some
// words carrying attributes, blank lines between paragraphs.  A wrapped line
// of the lookahead formats is written so that the readers' lookahead finds
// it wrapped: it keeps its trailing space and the next word would not have
// fitted after it.

namespace {

constexpr std::uint8_t kEndOfText = 0x0E;
constexpr int kLineWidth = 60;   // rightMargin 70 - leftMargin 10
// A page break written into the text as a command, on a line of its own.
constexpr std::string_view kNewPage = "*NEW PAGE*";

constexpr std::string_view kWords[] = {
    "the", "of", "and", "a", "to", "in", "is", "you", "that", "it", "he", "was", "for", "on",
    "are", "as", "with", "his", "they", "at", "be", "this", "have", "from", "or", "one", "had",
    "by", "word", "but", "not", "what", "all", "were", "we", "when", "your", "can", "said",
    "there", "use", "an", "each", "which", "she", "do", "how", "their", "if", "will", "up",
    "other", "about", "out", "many", "then", "them", "these", "so", "some", "her", "would",
    "make", "like", "him", "into", "time", "has", "look", "two", "more", "write", "go", "see",
    "number", "no", "way", "could", "people", "my", "than", "first", "water", "been", "call",
    "who", "oil", "its", "now", "find", "long", "down", "day", "did", "get", "come", "made",
    "may", "part", "document", "printer", "margin", "paragraph", "quarterly", "report",
    "department", "schedule", "meeting", "budget", "customer", "invoice", "approximately",
    "correspondence", "shipment", "warehouse", "inventory", "signature", "memorandum",
};

// Words with a character of the upper half (code page 437), for the
// variants that can store one: types 4 and 5 and First Choice.
constexpr std::string_view kUpperHalfWords[] = {
    "caf\x82", "na\x8Bve", "r\x82sum\x82", "se\xA4or", "M\x81ller", "\x9C" "20",
};

class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t state_;
};

// One word of a paragraph: a word of the list, perhaps capitalised and
// followed by a punctuation mark, with the attribute bits it carries (bits
// 1, 2, 4, 8, 16 of the filter's own set).
struct Word {
    std::string_view text;
    bool capital = false;
    bool upperHalf = false;   // holds a character 0x80..0xFF
    char punct = 0;
    std::uint8_t attr = 0;
    int Size() const { return static_cast<int>(text.size()) + (punct ? 1 : 0); }
};

enum class Indent { kNone, kFirstLine, kBlock };

struct Paragraph {
    std::vector<Word> words;
    Indent indent = Indent::kNone;
    bool doubleSpaced = false;
};

// Refills p (its storage is reused from one paragraph to the next).
void MakeParagraph(Random& rng, std::uint8_t attrChoices, bool upperHalf, Paragraph& p) {
    p.words.clear();
    const int kind = rng.Below(8);
    p.indent = kind == 0 ? Indent::kBlock : (kind < 3 ? Indent::kFirstLine : Indent::kNone);
    p.doubleSpaced = rng.Below(10) == 0;
    const int count = 6 + rng.Below(70);
    bool sentenceStart = true;
    std::uint8_t runAttr = 0;
    int runLeft = 0;
    for (int i = 0; i < count; ++i) {
        Word w;
        w.text = kWords[rng.Below(static_cast<int>(std::size(kWords)))];
        if (upperHalf && rng.Below(40) == 0) {
            w.text = kUpperHalfWords[rng.Below(static_cast<int>(std::size(kUpperHalfWords)))];
            w.upperHalf = true;
        }
        w.capital = sentenceStart;
        sentenceStart = false;
        if (i + 1 == count) {
            w.punct = '.';
        } else if (rng.Below(9) == 0) {
            w.punct = rng.Below(2) ? '.' : ',';
            sentenceStart = w.punct == '.';
        }
        if (runLeft == 0 && rng.Below(14) == 0) {
            // A short run of words with one or two attributes.
            std::uint8_t bits = 0;
            while (bits == 0) {
                for (std::uint8_t bit = 1; bit <= 16; bit = static_cast<std::uint8_t>(bit << 1)) {
                    if ((attrChoices & bit) && rng.Below(3) == 0) bits |= bit;
                }
            }
            runAttr = bits;
            runLeft = 1 + rng.Below(4);
        }
        if (runLeft > 0) {
            w.attr = runAttr;
            --runLeft;
        }
        p.words.push_back(w);
    }
}

// The lines of a paragraph: leading spaces and the words on each.
struct Line {
    int lead = 0;
    std::size_t first = 0, end = 0;   // words [first, end)
};

void WrapParagraph(const Paragraph& p, std::vector<Line>& lines) {
    lines.clear();
    Line line;
    line.lead = p.indent == Indent::kNone ? 0 : (p.indent == Indent::kFirstLine ? 5 : 4);
    int length = 0;
    for (std::size_t i = 0; i < p.words.size(); ++i) {
        const int w = p.words[i].Size();
        if (i > line.first && line.lead + length + 1 + w > kLineWidth) {
            line.end = i;
            lines.push_back(line);
            line = Line{};
            line.first = i;
            line.lead = p.indent == Indent::kBlock ? 4 : 0;
            length = 0;
        }
        length += (i > line.first ? 1 : 0) + w;
    }
    line.end = p.words.size();
    lines.push_back(line);
}

// How each variant writes one character with its attribute bits.
enum class Encoding { kWrite, kIbm, kTypes45, kFirstChoice };

void PutChar(Bytes& out, Encoding enc, std::uint8_t ch, std::uint8_t attr) {
    if (attr == 0 && ch < 0x80) {
        out.push_back(ch);
        return;
    }
    switch (enc) {
        case Encoding::kWrite:
            // Character with bit 7, then the attribute byte.
            out.push_back(static_cast<std::uint8_t>(ch | 0x80));
            out.push_back(static_cast<std::uint8_t>(attr & 0x1F));
            break;
        case Encoding::kTypes45:
            // Character with bit 7, then the attribute byte; its bit 6 keeps
            // a character of the upper half whole.
            out.push_back(static_cast<std::uint8_t>(ch | 0x80));
            out.push_back(static_cast<std::uint8_t>((attr & 0x1F) | (ch >= 0x80 ? 0x40 : 0)));
            break;
        case Encoding::kIbm: {
            // Low six bits in a byte 0xC0..0xFF, the upper bits of the
            // character as selector in the attribute byte.
            const std::uint8_t selector = ch >= 0x80 ? 0x20 : (ch >= 0x40 ? 0x10 : 0x00);
            out.push_back(static_cast<std::uint8_t>(0xC0 | (ch & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(selector | (attr & 0x0F)));
            break;
        }
        case Encoding::kFirstChoice: {
            // Bit 0x08 of the attribute byte keeps a character of the upper
            // half whole.
            std::uint8_t a = static_cast<std::uint8_t>((attr & 0x07) | (ch >= 0x80 ? 0x08 : 0));
            std::uint8_t s = 0;
            if (attr & 0x10) s |= 0x02;
            if (attr & 0x08) s |= 0x04;
            if (s != 0) a |= 0x40;
            out.push_back(static_cast<std::uint8_t>(ch | 0x80));
            out.push_back(a);
            if (s != 0) out.push_back(s);
            break;
        }
    }
}

void PutWords(Bytes& out, Encoding enc, const Paragraph& p, const Line& line) {
    out.insert(out.end(), static_cast<std::size_t>(line.lead), 0x20);
    for (std::size_t i = line.first; i < line.end; ++i) {
        if (i > line.first) out.push_back(0x20);
        const Word& w = p.words[i];
        if (w.attr == 0 && !w.capital && !w.upperHalf) {
            out.insert(out.end(), w.text.begin(), w.text.end());
        } else {
            for (std::size_t k = 0; k < w.text.size(); ++k) {
                std::uint8_t c = static_cast<std::uint8_t>(w.text[k]);
                if (k == 0 && w.capital && c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 0x20);
                PutChar(out, enc, c, w.attr);
            }
        }
        if (w.punct) PutChar(out, enc, static_cast<std::uint8_t>(w.punct), w.attr);
    }
}

// DocTypes 1 to 3 and First Choice 2.0: lines ended by a line-end byte, the
// reader decides by lookahead.
void PutLookaheadParagraph(Bytes& out, Encoding enc, const Paragraph& p, std::vector<Line>& lines,
                           std::uint8_t lineEnd) {
    WrapParagraph(p, lines);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        PutWords(out, enc, p, lines[n]);
        if (n + 1 < lines.size()) out.push_back(0x20);
        out.push_back(lineEnd);
    }
}

// DocTypes 4 and 5: every line is opened by a control byte; the last line
// of a paragraph is opened by 0x01 (single) or 0x03 (double spacing).
void PutTypes45Paragraph(Bytes& out, const Paragraph& p, std::vector<Line>& lines, bool marginRecord) {
    WrapParagraph(p, lines);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const bool last = n + 1 == lines.size();
        out.push_back(last ? (p.doubleSpaced ? 0x03 : 0x01) : 0x00);
        if (n == 0 && marginRecord && lines[n].lead == 0) {
            // Margins 10 and 70 again, as the writer stores them.
            out.insert(out.end(), {0x07, 0x05, 0x01, 0x0B, 0x47});
        }
        PutWords(out, Encoding::kTypes45, p, lines[n]);
    }
}

// First Choice 3.0: one record per line; a lead byte with 0x40 and one
// continuation byte, 0x01 for the last line of a paragraph.
void PutFirstChoice3Paragraph(Bytes& out, const Paragraph& p, std::vector<Line>& lines) {
    WrapParagraph(p, lines);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const bool last = n + 1 == lines.size();
        out.push_back(0x50);
        out.push_back(last ? 0x01 : 0x00);
        PutWords(out, Encoding::kFirstChoice, p, lines[n]);
        out.push_back(0x0D);
    }
}

void PutFirstChoice3Ruler(Bytes& out) {
    out.insert(out.end(), {0x0C, 0x00, 0x00, 0x00});
    for (int col = 0; col <= 70; ++col) {
        std::uint8_t marker = '-';
        if (col == 10) marker = '[';
        else if (col == 70) marker = ']';
        else if (col > 10 && col % 5 == 0) marker = 'T';
        out.push_back(marker);
    }
    out.push_back(0x0D);
}

}  // namespace

Bytes SampleWriteBody(int docType, std::size_t approxBytes) {
    Bytes out;
    out.reserve(approxBytes + 4096);
    Random rng(0x5EED0000u + static_cast<std::uint32_t>(docType));
    const bool types45 = docType == 4 || docType == 5;
    const Encoding enc = types45 ? Encoding::kTypes45 : (docType == 3 ? Encoding::kIbm : Encoding::kWrite);
    // DocType 3 keeps four attribute bits in its attribute byte.
    const std::uint8_t attrChoices = docType == 3 ? 0x0F : 0x1F;
    Paragraph p;
    std::vector<Line> lines;

    if (!types45) out.push_back(0x0D);   // the carriage return the reader swallows
    for (int paragraphs = 0; out.size() < approxBytes; ++paragraphs) {
        MakeParagraph(rng, attrChoices, types45, p);
        if (types45) {
            PutTypes45Paragraph(out, p, lines, paragraphs % 23 == 7);
            if (rng.Below(3) == 0) out.push_back(0x01);   // a blank line
            if (paragraphs % 29 == 28) {
                out.push_back(0x01);
                out.insert(out.end(), kNewPage.begin(), kNewPage.end());
            }
        } else {
            PutLookaheadParagraph(out, enc, p, lines, 0x0D);
            out.push_back(0x0D);   // the blank line between paragraphs
            if (paragraphs % 29 == 28) {
                out.insert(out.end(), kNewPage.begin(), kNewPage.end());
                out.insert(out.end(), {0x0D, 0x0D});
            }
        }
    }
    out.push_back(kEndOfText);
    return out;
}

Bytes SampleFirstChoiceBody(char version, std::size_t approxBytes) {
    Bytes out;
    out.reserve(approxBytes + 4096);
    Random rng(0xF1C00000u + static_cast<std::uint8_t>(version));
    const bool v3 = version == '3';
    Paragraph p;
    std::vector<Line> lines;
    if (v3) PutFirstChoice3Ruler(out);
    for (int paragraphs = 0; out.size() < approxBytes; ++paragraphs) {
        MakeParagraph(rng, 0x1F, true, p);
        if (v3) {
            PutFirstChoice3Paragraph(out, p, lines);
            out.insert(out.end(), {0x50, 0x01, 0x0D});   // a blank line
            if (paragraphs % 17 == 16) {
                // A page-break line; its text is not shown.
                out.insert(out.end(), {0x08, '-', '-', '-', 0x0D});
            }
        } else {
            PutLookaheadParagraph(out, Encoding::kFirstChoice, p, lines, p.doubleSpaced ? 0x0D : 0x0C);
            out.push_back(0x0C);   // the blank line between paragraphs
            if (paragraphs % 29 == 28) {
                out.insert(out.end(), kNewPage.begin(), kNewPage.end());
                out.insert(out.end(), {0x0C, 0x0C});
            }
        }
    }
    out.push_back(kEndOfText);
    return out;
}

}  // namespace pfstest
