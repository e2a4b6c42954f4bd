// Plain text: UTF-8, one line per paragraph (or wrapped at a width,
// honouring indents and alignment), page breaks as form feeds, header lines
// first and footer lines last.
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "layout.h"
#include "writers.h"

namespace pfshost {

namespace {

class TextWriter final : public ParagraphSink {
public:
    TextWriter(std::ostream& out, const ConvertOptions& o) : out_(out), options_(o) {}

    void Put(Block block, Paragraph&& p) override {
        if (block == Block::Footer) {
            if (options_.headers) footer_.push_back(KeptParagraph{std::move(p), nullptr});
            return;
        }
        Take(block, p, RunReader(p.runs));
    }

    // Lines without a width are written as the runs come, so that a
    // paragraph of any length takes bounded memory.
    bool TakesSpooled() const override { return options_.width <= 0; }

    void PutSpooled(Block block, const Paragraph& p, const RunSpool& runs) override {
        if (block != Block::Footer) {
            Take(block, p, RunReader(runs));
            return;
        }
        if (options_.headers) footer_.push_back(KeptParagraph::Copy(p, runs));
    }

    void End(const DocumentFacts&) override {
        if (!footer_.empty()) {
            if (wroteHeader_ || wroteBody_) buf_ += '\n';
            for (const KeptParagraph& f : footer_) Write(f.paragraph, f.Runs());
        }
        Flush();
    }

private:
    void Take(Block block, const Paragraph& p, RunReader runs) {
        if (block == Block::Header) {
            if (!options_.headers) return;
            Write(p, runs);
            wroteHeader_ = true;
            return;
        }
        if (wroteHeader_ && !wroteBody_) buf_ += '\n';
        wroteBody_ = true;
        Write(p, runs);
    }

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

    void Write(const Paragraph& p, RunReader runs) {
        if (options_.width > 0) {
            Wrap(p);   // never spooled
            return;
        }
        const Run* r = runs.Next();
        if (!r) {
            LineEnd(LineStart());
            return;
        }
        // Columns are counted only where a tab needs them (a spooled
        // paragraph, whose runs are not at hand, counts them all).
        const bool count = p.runs.empty() || std::any_of(p.runs.begin(), p.runs.end(), [](const Run& run) {
                               return run.kind == RunKind::Tab;
                           });
        bool first = true;   // no line of the paragraph is written yet
        bool open = false;   // a line is being written
        int startColumn = 0;
        std::size_t cols = 0;   // since startColumn
        for (; r; r = runs.Next()) {
            if (r->kind == RunKind::PageBreak) {
                if (open) EndLine();
                open = false;
                formFeed_ = true;
                continue;
            }
            if (r->kind == RunKind::Command && !options_.commands) continue;
            if (!open) {
                LineStart();
                startColumn = first ? Cols(p.firstLineIndent) : Cols(p.leftIndent);
                spaces_ = static_cast<std::size_t>(startColumn);
                cols = 0;
                open = true;
                first = false;
            }
            if (r->kind == RunKind::Tab) {
                const int n = TabAdvance(p, startColumn + static_cast<int>(cols), runs, options_.commands);
                spaces_ += static_cast<std::size_t>(n);
                cols += static_cast<std::size_t>(n);
                continue;
            }
            AppendText(r->text);
            if (count) cols += Columns(r->text);
        }
        if (open) EndLine();
    }

    // Appends text to the line being written; its trailing spaces wait in
    // spaces_ until more text comes, as a line drops them.
    void AppendText(std::string_view text) {
        const auto last = text.find_last_not_of(' ');
        if (last == std::string_view::npos) {
            spaces_ += text.size();
            return;
        }
        buf_.append(spaces_, ' ');
        buf_.append(text.substr(0, last + 1));
        spaces_ = text.size() - last - 1;
        if (buf_.size() >= kFlushAt) Flush();
    }

    void EndLine() {
        spaces_ = 0;
        buf_ += '\n';
        if (buf_.size() >= kFlushAt) Flush();
    }

    // The paragraph wrapped at the width.
    void Wrap(const Paragraph& p) {
        const bool hasBreak = [&] {
            for (const Run& r : p.runs)
                if (r.kind == RunKind::PageBreak) return true;
            return false;
        }();
        if (!ShowsAnything(p, options_.commands)) {
            if (hasBreak) formFeed_ = true;
            return;
        }
        if (p.runs.empty()) {
            LineEnd(LineStart());
            return;
        }
        bool first = true;
        for (const Segment& s : SplitAtPageBreaks(p, options_.commands)) {
            if (s.pageBreakBefore) formFeed_ = true;
            if (s.runs.empty()) continue;
            Layout(p, s, first);
            first = false;
        }
    }

    // Appends the segment's text to text, with tabs expanded from where its
    // first line starts.
    void Flatten(const Paragraph& p, const Segment& s, int startColumn, std::string& text) {
        std::size_t counted = text.size();   // the columns before this offset are in cols
        std::size_t cols = 0;
        for (std::size_t i = 0; i < s.runs.size(); ++i) {
            const Run* r = s.runs[i];
            if (r->kind == RunKind::Tab) {
                cols += Columns(std::string_view(text).substr(counted));
                int n = TabAdvance(p, startColumn + static_cast<int>(cols), s.runs, i);
                // When wrapping, a stop beyond the width becomes one space.
                if (options_.width > 0 && startColumn + static_cast<int>(cols) + n >= options_.width) n = 1;
                text.append(static_cast<std::size_t>(n), ' ');
                cols += static_cast<std::size_t>(n);
                counted = text.size();
            } else {
                text += r->text;
            }
        }
    }

    void Layout(const Paragraph& p, const Segment& s, bool first) {
        const int firstIndent = first ? Cols(p.firstLineIndent) : Cols(p.leftIndent);
        const int laterIndent = Cols(p.leftIndent);
        std::string& text = text_;
        text.clear();
        Flatten(p, s, firstIndent, text);
        const int width = options_.width;
        int indent = firstIndent;
        auto avail = [&] { return indent < width ? width - indent : 1; };
        std::string& cur = cur_;
        cur.clear();
        std::size_t curCols = 0;
        std::size_t spaces = 0;   // spaces before the next word
        auto flush = [&] {
            int pad = 0;
            const int room = avail() - static_cast<int>(curCols);
            if (room > 0 && p.align == Align::Centre) pad = room / 2;
            if (room > 0 && p.align == Align::Right) pad = room;
            const int lead = (indent < width ? indent : 0) + pad;
            const std::size_t start = LineStart();
            buf_.append(static_cast<std::size_t>(lead), ' ');
            buf_ += cur;
            LineEnd(start);
            cur.clear();
            curCols = 0;
            indent = laterIndent;
        };
        std::size_t i = 0;
        bool any = false;
        while (i < text.size()) {
            if (text[i] == ' ') {
                std::size_t j = i;
                while (j < text.size() && text[j] == ' ') ++j;
                spaces = j - i;
                // Spaces that open the paragraph's first line stay.
                if (!any) {
                    cur.append(spaces, ' ');
                    curCols += spaces;
                    spaces = 0;
                }
                i = j;
                continue;
            }
            std::size_t j = i;
            while (j < text.size() && text[j] != ' ') ++j;
            const std::string_view word = std::string_view(text).substr(i, j - i);
            const std::size_t wcols = Columns(word);
            if (any && curCols + spaces + wcols > static_cast<std::size_t>(avail())) {
                flush();
            } else {
                cur.append(spaces, ' ');
                curCols += spaces;
            }
            spaces = 0;
            cur += word;
            curCols += wcols;
            any = true;
            i = j;
        }
        flush();
    }

    std::ostream& out_;
    const ConvertOptions& options_;
    std::vector<KeptParagraph> footer_;
    std::size_t spaces_ = 0;   // trailing spaces of the line not yet written
    std::string buf_;          // output not yet written
    std::string text_, cur_;   // a wrapped segment's text and the line being filled
    bool wroteHeader_ = false;
    bool wroteBody_ = false;
    bool formFeed_ = false;
};

}  // namespace

std::unique_ptr<ParagraphSink> MakeTextWriter(std::ostream& out, const ConvertOptions& options) {
    return std::make_unique<TextWriter>(out, options);
}

}  // namespace pfshost
