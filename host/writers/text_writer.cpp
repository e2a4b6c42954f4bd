// Plain text: UTF-8, one line per paragraph (or wrapped at a width,
// honouring indents and alignment), page breaks as form feeds, header lines
// first and footer lines last.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/writers/footer_lines.h"
#include "host/writers/layout.h"
#include "host/writers/writers.h"

namespace pfshost {

namespace {

class TextWriter final : public ParagraphSink {
public:
    TextWriter(std::ostream& out, const ConvertOptions& o) : out_(out), options_(o), footer_(o) {}

    void Put(Block block, IncomingParagraph& p) override {
        if (footer_.Take(block, p)) return;
        if (block == Block::Header) {
            if (!options_.headers) return;
            Write(p.Properties(), p.Runs());
            wroteHeader_ = true;
            return;
        }
        if (wroteHeader_ && !wroteBody_) buf_ += '\n';
        wroteBody_ = true;
        Write(p.Properties(), p.Runs());
    }

    // Lines are written as the runs come, so that a paragraph of any length
    // takes bounded memory.
    bool TakesSpooled() const override { return true; }
    // Plain text shows no attributes: runs may join text across them.
    bool ReadsAttributes() const override { return false; }

    void End(const DocumentFacts&) override {
        if (!footer_.Empty()) {
            if (wroteHeader_ || wroteBody_) buf_ += '\n';
            for (const KeptParagraph& f : footer_.Lines()) Write(f.paragraph, f.Runs());
        }
        Flush();
    }

private:
    // Lines are gathered in buf_ and written to out_ in large pieces.
    static constexpr std::size_t kFlushAt = std::size_t{1} << 16;

    static int Cols(std::int32_t twips) { return twips > 0 ? static_cast<int>(twips / kTwipsPerColumn) : 0; }

    void Flush() {
        out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
        buf_.clear();
    }

    // A line is appended to buf_ between LineStart, which answers where
    // its text begins, and LineEnd, which drops its trailing spaces.
    std::size_t LineStart() {
        if (formFeed_) buf_ += '\f';
        formFeed_ = false;
        return buf_.size();
    }

    void LineEnd(std::size_t start) {
        std::size_t end = buf_.size();
        while (end > start && buf_[end - 1] == ' ') --end;
        buf_.resize(end);
        buf_ += '\n';
        if (buf_.size() >= kFlushAt) Flush();
    }

    // The paragraph, each stretch between page breaks on a line of its own
    // or wrapped at the width, written as the runs come.
    void Write(const Paragraph& p, RunReader runs) {
        const Run* r = runs.Next();
        if (!r) {
            LineEnd(LineStart());
            return;
        }
        const bool wrap = options_.width > 0;
        // Without a width, columns are counted only where a tab needs them
        // (a spooled paragraph, whose runs are not at hand, counts them all);
        // wrapping counts them itself.
        const bool count = !wrap && (p.runs.empty() || std::any_of(p.runs.begin(), p.runs.end(), [](const Run& run) {
                                         return run.kind == RunKind::Tab;
                                     }));
        bool first = true;   // no stretch of the paragraph is written yet
        bool open = false;   // a stretch is being written
        int startColumn = 0;
        std::uint64_t cols = 0;   // since startColumn, without a width
        for (; r; r = runs.Next()) {
            if (r->kind == RunKind::PageBreak) {
                if (open) EndStretch();
                open = false;
                formFeed_ = true;
                continue;
            }
            if (r->kind == RunKind::Command && !KeepsCommands(options_)) continue;
            if (!open) {
                startColumn = first ? Cols(p.firstLineIndent) : Cols(p.leftIndent);
                if (wrap) {
                    BeginStretch(p, startColumn);
                } else {
                    LineStart();
                    spaces_ = static_cast<std::size_t>(startColumn);
                }
                cols = 0;
                open = true;
                first = false;
            }
            if (r->kind == RunKind::Tab) {
                const std::uint64_t at = static_cast<std::uint64_t>(startColumn) + (wrap ? wrap_.columns : cols);
                const int column = at < INT32_MAX ? static_cast<int>(at) : INT32_MAX;
                int n = TabAdvance(p, column, runs, KeepsCommands(options_));
                if (!wrap) {
                    spaces_ += static_cast<std::size_t>(n);
                    cols += static_cast<std::uint64_t>(n);
                    continue;
                }
                // When wrapping, a stop beyond the width becomes one space.
                if (static_cast<std::int64_t>(column) + n >= options_.width) n = 1;
                WrapSpaces(static_cast<std::size_t>(n));
                continue;
            }
            if (wrap) {
                WrapText(r->text);
                continue;
            }
            AppendText(r->text);
            if (count) cols += Columns(r->text);
        }
        if (open) EndStretch();
    }

    // Appends text to the line being written; its trailing spaces wait in
    // spaces_ until more text comes, as a line drops them.
    void AppendText(std::string_view text) {
        const auto last = text.find_last_not_of(' ');
        if (last == std::string_view::npos) {
            spaces_ += text.size();
            return;
        }
        AppendSpaces(spaces_);
        buf_.append(text.substr(0, last + 1));
        spaces_ = text.size() - last - 1;
        if (buf_.size() >= kFlushAt) Flush();
    }

    // Appends n spaces, written out in pieces however many they are.
    void AppendSpaces(std::size_t n) {
        while (n > 0) {
            const std::size_t k = n < kFlushAt ? n : kFlushAt;
            buf_.append(k, ' ');
            n -= k;
            if (buf_.size() >= kFlushAt) Flush();
        }
    }

    void EndLine() {
        spaces_ = 0;
        buf_ += '\n';
        if (buf_.size() >= kFlushAt) Flush();
    }

    // Wrapping lays a stretch out as one text, its tabs expanded from
    // where its first line starts: a line is held only until its padding
    // is known and a word only until it is known to fit.
    void BeginStretch(const Paragraph& p, int startColumn) {
        Wrapping& w = wrap_;
        w.align = p.align;
        w.indent = startColumn;
        w.laterIndent = Cols(p.leftIndent);
        w.columns = 0;
        w.lineCols = w.blank = w.gap = w.wordCols = 0;
        w.any = w.inWord = w.wordHeld = w.started = false;
        w.held.clear();
        w.word.clear();
    }

    void EndStretch() {
        if (options_.width <= 0) {
            EndLine();
            return;
        }
        EndWord();
        EndWrappedLine();
    }

    // Columns the line's text may take.
    std::size_t Avail() const {
        const int width = options_.width;
        return static_cast<std::size_t>(wrap_.indent < width ? width - wrap_.indent : 1);
    }

    void WrapText(std::string_view text) {
        const std::size_t n = text.size();
        std::size_t i = 0;
        while (i < n) {
            std::size_t j = i;
            if (text[i] == ' ') {
                while (j < n && text[j] == ' ') ++j;
                WrapSpaces(j - i);
            } else {
                // The word's columns are counted as it is found (what
                // Columns counts: the bytes that begin a character).
                std::size_t cols = 0;
                for (; j < n && text[j] != ' '; ++j) cols += (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80;
                WrapWord(text.substr(i, j - i), cols, j < n);
            }
            i = j;
        }
    }

    void WrapSpaces(std::size_t n) {
        Wrapping& w = wrap_;
        EndWord();
        w.columns += n;
        if (w.any) {
            w.gap += n;
        } else {
            // Spaces that open the stretch's first line stay.
            w.lineCols += n;
            w.blank += n;
        }
    }

    // A piece of a word (a word may come in several runs), of cols
    // columns; ends: a space follows it.
    void WrapWord(std::string_view piece, std::size_t cols, bool ends) {
        Wrapping& w = wrap_;
        w.columns += cols;
        if (!w.inWord) {
            w.inWord = true;
            // The stretch's first word stays on its line, whatever its length.
            w.wordHeld = w.any;
            w.any = true;
            w.word.clear();
            w.wordCols = 0;
        }
        if (!w.wordHeld) {
            LinePut(piece, cols);
            return;
        }
        if (w.lineCols + w.gap + w.wordCols + cols <= Avail()) {
            if (!ends || !w.word.empty()) {
                w.word += piece;
                w.wordCols += cols;
                return;
            }
            // The whole word is at hand and fits.
            PutGap();
            LinePut(piece, cols);
            w.inWord = w.wordHeld = false;
            return;
        }
        // The word does not fit: it opens the next line.
        EndWrappedLine();
        w.wordHeld = false;
        LinePut(w.word, w.wordCols);
        LinePut(piece, cols);
    }

    // A word ends: one that waited goes on the line after its spaces.
    void EndWord() {
        Wrapping& w = wrap_;
        if (w.wordHeld) {
            PutGap();
            LinePut(w.word, w.wordCols);
        }
        w.inWord = w.wordHeld = false;
    }

    // The spaces before a word that fits join the line.
    void PutGap() {
        Wrapping& w = wrap_;
        w.lineCols += w.gap;
        w.blank += w.gap;
        w.gap = 0;
    }

    // Adds text (no spaces) to the line, after its spaces not yet written.
    // The line waits in held until its padding is known: none for a left
    // aligned line, or once it fills the width.
    void LinePut(std::string_view text, std::size_t cols) {
        Wrapping& w = wrap_;
        if (text.empty()) return;
        w.lineCols += cols;
        if (!w.started) {
            if (w.align != Align::Left && w.lineCols < Avail()) {
                w.held.append(w.blank, ' ');
                w.held += text;
                w.blank = 0;
                return;
            }
            LineStart();
            AppendSpaces(static_cast<std::size_t>(w.indent < options_.width ? w.indent : 0));
            buf_ += w.held;
            w.held.clear();
            w.started = true;
        }
        if (w.blank > 0) AppendSpaces(w.blank);
        w.blank = 0;
        buf_ += text;
        if (buf_.size() >= kFlushAt) Flush();
    }

    // Ends the line being filled (its trailing spaces dropped); the next
    // one takes the left indent.
    void EndWrappedLine() {
        Wrapping& w = wrap_;
        if (!w.started) {
            LineStart();
            if (!w.held.empty()) {
                const int room = static_cast<int>(Avail()) - static_cast<int>(w.lineCols);
                int pad = 0;
                if (room > 0 && w.align == Align::Centre) pad = room / 2;
                if (room > 0 && w.align == Align::Right) pad = room;
                AppendSpaces(static_cast<std::size_t>((w.indent < options_.width ? w.indent : 0) + pad));
                buf_ += w.held;
            }
        }
        EndLine();
        w.held.clear();
        w.started = false;
        w.lineCols = w.blank = w.gap = 0;
        w.indent = w.laterIndent;
    }

    // The stretch being wrapped.  The line being filled holds lineCols
    // columns: blank spaces not yet written, then what is written (started)
    // or held; a word that may not fit waits in word.
    struct Wrapping {
        Align align = Align::Left;
        std::uint64_t columns = 0;   // of the stretch so far, tabs expanded
        int indent = 0;              // of the line being filled
        int laterIndent = 0;
        std::size_t lineCols = 0;
        std::size_t blank = 0;
        std::size_t gap = 0;         // spaces between the line and the next word
        std::size_t wordCols = 0;
        bool any = false;            // the stretch has a word
        bool inWord = false;         // the last text was part of a word
        bool wordHeld = false;       // that word waits to be known to fit
        bool started = false;
        std::string held, word;
    };

    std::ostream& out_;
    const ConvertOptions& options_;
    FooterLines footer_;
    std::size_t spaces_ = 0;   // trailing spaces of the line not yet written
    std::string buf_;          // output not yet written
    Wrapping wrap_;
    bool wroteHeader_ = false;
    bool wroteBody_ = false;
    bool formFeed_ = false;
};

}  // namespace

std::unique_ptr<ParagraphSink> MakeTextWriter(std::ostream& out, const ConvertOptions& options) {
    return std::make_unique<TextWriter>(out, options);
}

}  // namespace pfshost
