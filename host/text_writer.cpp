// Plain text: UTF-8, one line per paragraph (or wrapped at a width,
// honouring indents and alignment), page breaks as form feeds, header lines
// first and footer lines last.
#include <ostream>
#include <vector>

#include "layout.h"
#include "writers.h"

namespace pfshost {

namespace {

class TextWriter final : public ParagraphSink {
public:
    TextWriter(std::ostream& out, const ConvertOptions& o) : out_(out), options_(o) {}

    void Put(Block block, Paragraph&& p) override {
        switch (block) {
        case Block::Header:
            if (options_.headers) {
                Write(p);
                wroteHeader_ = true;
            }
            break;
        case Block::Footer:
            if (options_.headers) footer_.push_back(std::move(p));
            break;
        case Block::Body:
            if (wroteHeader_ && !wroteBody_) out_ << '\n';
            wroteBody_ = true;
            Write(p);
            break;
        }
    }

    void End(const DocumentFacts&) override {
        if (footer_.empty()) return;
        if (wroteHeader_ || wroteBody_) out_ << '\n';
        for (const Paragraph& p : footer_) Write(p);
    }

private:
    static int Cols(std::int32_t twips) { return twips > 0 ? static_cast<int>(twips / kTwipsPerColumn) : 0; }

    void Line(const std::string& text) {
        if (formFeed_) out_ << '\f';
        formFeed_ = false;
        out_ << text << '\n';
    }

    void Write(const Paragraph& p) {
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
            Line("");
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

    // The segment's text with tabs expanded from where its first line starts.
    std::string Flatten(const Paragraph& p, const Segment& s, int startColumn) {
        std::string text;
        std::size_t cols = 0;
        for (std::size_t i = 0; i < s.runs.size(); ++i) {
            const Run* r = s.runs[i];
            if (r->kind == RunKind::Tab) {
                int n = TabAdvance(p, startColumn + static_cast<int>(cols), TextUntilTab(s.runs, i + 1));
                // When wrapping, a stop beyond the width becomes one space.
                if (options_.width > 0 && startColumn + static_cast<int>(cols) + n >= options_.width) n = 1;
                text.append(static_cast<std::size_t>(n), ' ');
                cols += static_cast<std::size_t>(n);
            } else {
                text += r->text;
                cols += Columns(r->text);
            }
        }
        return text;
    }

    static void RightTrim(std::string& s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
    }

    void Layout(const Paragraph& p, const Segment& s, bool first) {
        const int firstIndent = first ? Cols(p.firstLineIndent) : Cols(p.leftIndent);
        const int laterIndent = Cols(p.leftIndent);
        std::string text = Flatten(p, s, firstIndent);
        if (options_.width <= 0) {
            std::string line(static_cast<std::size_t>(firstIndent), ' ');
            line += text;
            RightTrim(line);
            Line(line);
            return;
        }
        const int width = options_.width;
        int indent = firstIndent;
        auto avail = [&] { return indent < width ? width - indent : 1; };
        std::string cur, spaces;
        std::size_t curCols = 0;
        auto flush = [&] {
            int pad = 0;
            const int room = avail() - static_cast<int>(curCols);
            if (room > 0 && p.align == Align::Centre) pad = room / 2;
            if (room > 0 && p.align == Align::Right) pad = room;
            const int lead = (indent < width ? indent : 0) + pad;
            std::string line(static_cast<std::size_t>(lead), ' ');
            line += cur;
            RightTrim(line);
            Line(line);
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
                spaces.assign(text, i, j - i);
                // Spaces that open the paragraph's first line stay.
                if (!any) {
                    cur += spaces;
                    curCols += spaces.size();
                    spaces.clear();
                }
                i = j;
                continue;
            }
            std::size_t j = i;
            while (j < text.size() && text[j] != ' ') ++j;
            const std::string word = text.substr(i, j - i);
            const std::size_t wcols = Columns(word);
            if (any && curCols + spaces.size() + wcols > static_cast<std::size_t>(avail())) {
                flush();
            } else {
                cur += spaces;
                curCols += spaces.size();
            }
            spaces.clear();
            cur += word;
            curCols += wcols;
            any = true;
            i = j;
        }
        flush();
    }

    std::ostream& out_;
    const ConvertOptions& options_;
    std::vector<Paragraph> footer_;
    bool wroteHeader_ = false;
    bool wroteBody_ = false;
    bool formFeed_ = false;
};

}  // namespace

std::unique_ptr<ParagraphSink> MakeTextWriter(std::ostream& out, const ConvertOptions& options) {
    return std::make_unique<TextWriter>(out, options);
}

}  // namespace pfshost
