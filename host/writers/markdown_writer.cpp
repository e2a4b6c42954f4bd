// Markdown (CommonMark): one paragraph per block, bold and italic as
// emphasis where CommonMark reads it as such (inline HTML where it would
// not), underline, superscript and subscript as inline HTML; alignment,
// indents, spacing and page breaks left out.  Header lines come first and
// footer lines last, each set apart by a thematic break.
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/byte_set.h"
#include "host/writers/footer_lines.h"
#include "host/writers/writers.h"

namespace pfshost {

namespace {

bool IsSpace(char c) { return c == ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiPunct(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// The bytes CommonMark would read as markup, backslash-escaped.
constexpr auto kEscaped = [] {
    ByteSet e{};
    for (const char c : std::string_view("\\`*_[]<>&!|~#{}")) e[static_cast<unsigned char>(c)] = true;
    return e;
}();

// The runs of a paragraph as Markdown shows them: text, and command text
// when kept; a tab or typed spaces as one space.  Page breaks and dropped
// commands are passed over, so that the runs on either side join.
class Shown {
public:
    Shown(RunReader runs, bool commands) : runs_(std::move(runs)), commands_(commands) {}

    // The next run shown (for its attributes), nullptr after the last;
    // text: what it shows, valid until the next call.
    const Run* Next(std::string_view& text) {
        while (const Run* r = runs_.Next()) {
            switch (r->kind) {
            case RunKind::Command:
                if (!commands_) continue;
                [[fallthrough]];
            case RunKind::Text: text = r->text; return r;
            case RunKind::TypedSpace:
            case RunKind::Tab: text = " "; return r;
            case RunKind::PageBreak: continue;
            }
        }
        return nullptr;
    }

private:
    RunReader runs_;
    bool commands_;
};

// True when text (from a digit on) and the runs that follow it in the same
// attributes go on in digits to a "." or ")": at a line's start they would
// open a list.
bool OpensList(std::string_view text, const Attributes& attrs, Shown ahead) {
    for (;;) {
        const auto d = text.find_first_not_of("0123456789");
        if (d != std::string_view::npos) return text[d] == '.' || text[d] == ')';
        const Run* r = ahead.Next(text);
        if (!r || !(r->attrs == attrs)) return false;
    }
}

// The pieces of a paragraph (the shown runs in a row that have the same
// attributes), read ahead of the writer by a reader of its own: the first
// and last byte of each, -1 when it has none.  Pieces are asked for in
// order, never more than one back.
class PieceScout {
public:
    struct Edges {
        int first = -1;
        int last = -1;
    };

    explicit PieceScout(Shown shown) : shown_(std::move(shown)) {}

    Edges Of(std::uint64_t index) {
        if (!begun_) {
            begun_ = true;
            Look();
        }
        for (; read_ <= index; ++read_) edges_[read_ % 2] = Read();
        return edges_[index % 2];
    }

private:
    // Takes the next shown run's attributes and edges.
    void Look() {
        std::string_view text;
        const Run* r = shown_.Next(text);
        have_ = r != nullptr;
        if (!have_) return;
        attrs_ = r->attrs;
        first_ = text.empty() ? -1 : static_cast<unsigned char>(text.front());
        last_ = text.empty() ? -1 : static_cast<unsigned char>(text.back());
    }

    Edges Read() {
        Edges e;
        if (!have_) return e;
        const Attributes attrs = attrs_;
        do {
            if (first_ >= 0) {
                if (e.first < 0) e.first = first_;
                e.last = last_;
            }
            Look();
        } while (have_ && attrs_ == attrs);
        return e;
    }

    Shown shown_;
    bool begun_ = false;
    bool have_ = false;          // a run was looked at and not yet counted
    Attributes attrs_;
    int first_ = -1, last_ = -1;
    std::uint64_t read_ = 0;     // pieces read
    Edges edges_[2];             // of the last two pieces read
};

// The markup that opens and closes a piece's core, for each set of its
// attributes and whether its emphasis is written as stars (where CommonMark
// reads them so) or as inline HTML.
struct Markup {
    std::string opening, closing;
};

std::size_t MarkupIndex(const Attributes& a, bool stars) {
    return static_cast<std::size_t>(a.bold) | static_cast<std::size_t>(a.italic) << 1 |
           static_cast<std::size_t>(a.subscript) << 2 | static_cast<std::size_t>(a.superscript) << 3 |
           static_cast<std::size_t>(a.underline) << 4 | static_cast<std::size_t>(stars) << 5;
}

Markup MakeMarkup(const Attributes& a, bool stars) {
    Markup m;
    if (a.bold || a.italic) {
        if (stars) {
            m.opening = a.bold && a.italic ? "***" : a.bold ? "**" : "*";
            m.closing = m.opening;
        } else {
            if (a.bold) m.opening += "<strong>";
            if (a.italic) m.opening += "<em>";
            if (a.bold) m.closing = "</strong>";
            if (a.italic) m.closing.insert(0, "</em>");
        }
    }
    if (a.subscript) m.opening += "<sub>";
    if (a.superscript) m.opening += "<sup>";
    if (a.underline) m.opening += "<u>";
    if (a.subscript) m.closing.insert(0, "</sub>");
    if (a.superscript) m.closing.insert(0, "</sup>");
    if (a.underline) m.closing.insert(0, "</u>");
    return m;
}

// Made once: the pieces of a document are many, their markups few.
const std::array<Markup, 64> kMarkup = [] {
    std::array<Markup, 64> table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        Attributes a;
        a.bold = (i & 1) != 0;
        a.italic = (i & 2) != 0;
        a.subscript = (i & 4) != 0;
        a.superscript = (i & 8) != 0;
        a.underline = (i & 16) != 0;
        table[i] = MakeMarkup(a, (i & 32) != 0);
    }
    return table;
}();

class MarkdownWriter final : public ParagraphSink {
public:
    MarkdownWriter(std::ostream& out, const ConvertOptions& o) : out_(out), options_(o), footer_(o) {}

    void Put(Block block, IncomingParagraph& p) override {
        if (footer_.Take(block, p)) return;
        if (block == Block::Header) {
            if (options_.headers && Write(p.Runs())) wroteHeader_ = true;
            return;
        }
        if (wroteHeader_ && !ruledHeader_) {
            Separate();
            buf_ += "* * *\n";
            ruledHeader_ = true;
        }
        Write(p.Runs());
    }

    // Paragraphs are written as their runs come (a second reader looks
    // ahead where emphasis needs it), so that one of any length takes
    // bounded memory.
    bool TakesSpooled() const override { return true; }

    void End(const DocumentFacts&) override {
        // The rule before the footer lines comes with the first that shows.
        ruleFirst_ = true;
        for (const KeptParagraph& f : footer_.Lines()) Write(f.Runs());
        ruleFirst_ = false;
        Flush();
    }

private:
    void Separate() {
        if (any_) buf_ += '\n';
        any_ = true;
    }

    // The output is gathered in buf_ and written to out_ in large pieces.
    static constexpr std::size_t kFlushAt = std::size_t{1} << 16;

    void Flush() {
        out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
        buf_.clear();
    }

    // Appends to the paragraph's line.
    void Put(std::string_view s) {
        if (s.empty()) return;
        buf_ += s;
        last_ = s.back();
        if (buf_.size() >= kFlushAt) Flush();
    }

    void PutSpaces(std::size_t n) {
        if (n == 0) return;
        last_ = ' ';
        if (n == 1) {
            // The space between two words, most often: no count to fill.
            buf_ += ' ';
            if (buf_.size() >= kFlushAt) Flush();
            return;
        }
        while (n > 0) {
            const std::size_t k = n < kFlushAt ? n : kFlushAt;
            buf_.append(k, ' ');
            n -= k;
            if (buf_.size() >= kFlushAt) Flush();
        }
    }

    // The paragraph as one line of Markdown; false when it shows nothing.
    // The line is trimmed (leading spaces would make a code block); the
    // spaces at the edges of a piece go outside its markup.
    bool Write(RunReader runs) {
        Shown shown(std::move(runs), KeepsCommands(options_));
        PieceScout scout(shown);
        started_ = false;
        std::uint64_t piece = 0;
        bool inPiece = false;
        Attributes attrs;
        std::size_t spaces = 0;   // spaces not yet written (dropped at the line's edges)
        std::string_view text;
        while (const Run* r = shown.Next(text)) {
            if (!inPiece || !(r->attrs == attrs)) {
                CloseCore();
                if (inPiece) ++piece;
                inPiece = true;
                attrs = r->attrs;
            }
            std::size_t i = 0;
            while (i < text.size()) {
                const bool space = IsSpace(text[i]);
                std::size_t j = space ? text.find_first_not_of(' ', i) : text.size();
                if (j == std::string_view::npos) j = text.size();
                if (space) {
                    if (started_) spaces += j - i;
                } else {
                    if (coreOpen_) {
                        PutSpaces(spaces);
                    } else {
                        OpenCore(text.substr(i), attrs, shown, scout, piece, spaces);
                    }
                    spaces = 0;
                    // The rest of the run up to its last byte that is no
                    // space goes at once: the spaces within it are written
                    // as they are, as they would be before each next word.
                    j = text.find_last_not_of(' ') + 1;
                    PutEscaped(text.substr(i, j - i));
                }
                i = j;
            }
        }
        CloseCore();
        if (started_) buf_ += '\n';
        return started_;
    }

    // The text of a piece from its first byte that is no space to its last
    // begins: its markup opens.  text: the run's text from there; shown:
    // the runs after it; spaces: those before it.
    void OpenCore(std::string_view text, const Attributes& a, const Shown& shown, PieceScout& scout,
                  std::uint64_t piece, std::size_t spaces) {
        atStart_ = !started_;
        if (!started_) {
            started_ = true;
            if (ruleFirst_) {
                ruleFirst_ = false;
                if (any_) {
                    Separate();
                    buf_ += "* * *\n";
                }
            }
            Separate();
            last_ = ' ';
        } else {
            PutSpaces(spaces);
        }
        listMark_ = atStart_ && IsDigit(text.front()) && OpensList(text, a, shown);
        bool stars = false;
        if (a.bold || a.italic) {
            // CommonMark reads * as emphasis only where it flanks the text;
            // with a space or safe punctuation on both sides it always does.
            const char prev = last_;
            const bool openOk = IsSpace(prev) || (IsAsciiPunct(prev) && prev != '*' && prev != '\\');
            char next = ' ';
            if (openOk && scout.Of(piece).last != ' ') {
                const int after = scout.Of(piece + 1).first;
                if (after >= 0) next = static_cast<char>(after);
            }
            const bool closeOk = IsSpace(next) || (IsAsciiPunct(next) && next != '*');
            stars = openOk && closeOk;
        }
        const Markup& markup = kMarkup[MarkupIndex(a, stars)];
        Put(markup.opening);
        closing_ = markup.closing;
        coreOpen_ = true;
    }

    void CloseCore() {
        if (!coreOpen_) return;
        Put(closing_);
        coreOpen_ = false;
    }

    // Appends text (no spaces) of a piece's core, escaped.
    void PutEscaped(std::string_view text) {
        std::size_t from = 0;
        std::size_t i = 0;
        // The line's first byte, and digits that would open a list, have
        // escapes of their own; after them only the markup bytes do.
        for (; i < text.size() && (atStart_ || listMark_); ++i) {
            const char c = text[i];
            bool escape = kEscaped[static_cast<unsigned char>(c)] != 0;
            if (atStart_) {
                atStart_ = false;
                escape = escape || c == '-' || c == '+' || c == '=';
            }
            if (listMark_ && !IsDigit(c)) {
                listMark_ = false;
                escape = true;
            }
            if (escape) Escape(text, from, i);
        }
        for (i = FindInSet(text, i, kEscaped); i < text.size(); i = FindInSet(text, i + 1, kEscaped))
            Escape(text, from, i);
        Put(text.substr(from));
    }

    // The text before at, then a backslash before the byte at.
    void Escape(std::string_view text, std::size_t& from, std::size_t at) {
        buf_.append(text, from, at - from);
        buf_ += '\\';
        from = at;
    }

    std::ostream& out_;
    const ConvertOptions& options_;
    FooterLines footer_;
    std::string buf_;          // output not yet written
    std::string_view closing_;   // the markup that closes the core being written (kMarkup's)
    char last_ = ' ';          // the line's last byte written
    bool started_ = false;     // the paragraph's line has begun
    bool coreOpen_ = false;
    bool atStart_ = false;     // the next byte opens the line
    bool listMark_ = false;    // the line opens with digits that would start a list
    bool ruleFirst_ = false;   // a rule comes before the next line that shows
    bool any_ = false;
    bool wroteHeader_ = false;
    bool ruledHeader_ = false;
};

}  // namespace

std::unique_ptr<ParagraphSink> MakeMarkdownWriter(std::ostream& out, const ConvertOptions& options) {
    return std::make_unique<MarkdownWriter>(out, options);
}

}  // namespace pfshost
