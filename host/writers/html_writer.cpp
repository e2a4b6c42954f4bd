// HTML: one standalone HTML5 page in UTF-8.  The header and footer lines
// become <header> and <footer>; margins, indents, alignment and line
// spacing become CSS; the page is set in a 10-pitch monospace font so that
// columns and tab stops fall where the document put them; a page break
// starts a paragraph that a printer puts on a new page, after a rule that
// shows it on screen.
#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "host/base/byte_set.h"
#include "host/writers/footer_lines.h"
#include "host/writers/layout.h"
#include "host/base/utf8.h"
#include "host/writers/writers.h"

#include "host/document/provenance.h"
#include "host/writers/held_output.h"
#include "host/base/xml_text.h"

namespace pfshost {

namespace {

// The entity for each byte that needs one, else null.
constexpr auto kEntities = [] {
    std::array<const char*, 256> e{};
    e['&'] = "&amp;";
    e['<'] = "&lt;";
    e['>'] = "&gt;";
    e['"'] = "&quot;";
    return e;
}();

constexpr auto kNeedsEntity = [] {
    ByteSet e{};
    for (int b = 0; b < 256; ++b) e[static_cast<std::size_t>(b)] = kEntities[static_cast<std::size_t>(b)] != nullptr;
    return e;
}();

// Appends text to out with & < > " escaped; the stretches between them
// are copied whole.
void AppendEscaped(std::string& out, std::string_view text) {
    std::size_t from = 0;
    for (std::size_t i = FindInSet(text, 0, kNeedsEntity); i < text.size(); i = FindInSet(text, from, kNeedsEntity)) {
        out.append(text.data() + from, i - from);
        out += kEntities[static_cast<unsigned char>(text[i])];
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

namespace {

constexpr const char* kStyle = R"(
body { margin: 0; padding: 1em 0; background: #fff; color: #000; }
header, main, footer {
  font-family: "Courier New", Courier, "Liberation Mono", "DejaVu Sans Mono", monospace;
  font-size: 12pt; line-height: 1.2;
  margin-left: var(--left); width: var(--width); box-sizing: border-box;
}
header { border-bottom: 1px dashed #999; padding-bottom: 0.5em; margin-bottom: 1em; }
footer { border-top: 1px dashed #999; padding-top: 0.5em; margin-top: 1em; }
p { margin: 0; white-space: pre-wrap; overflow-wrap: break-word; }
.cmd { color: #666; }
.pb { break-before: page; }
hr.page-break { border: none; border-top: 3px double #999; margin: 1.2em 0; }
@media print {
  @page { margin-left: var(--left); margin-right: var(--right); }
  body { padding: 0; }
  header, main, footer { margin-left: 0; width: auto; }
  header, footer { border: none; }
  hr.page-break { display: none; }
}
)";

void Replace(std::string& s, std::string_view what, const std::string& with) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

// The file name as the page's title: well-formed UTF-8 without control
// characters, which a name may hold but an HTML page may not.
std::string PageTitle(std::string_view fileName) {
    std::string title;
    for (char c : WellFormedUtf8(fileName)) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) title += "\xEF\xBF\xBD";
        else title += c;
    }
    return title;
}

// The tags of a run's attributes, opening and closing, for each set of
// them: made once, since runs are many and their sets few.
struct Tags {
    std::string opening, closing;
};

std::size_t TagsIndex(const Attributes& a) {
    return static_cast<std::size_t>(a.bold) | static_cast<std::size_t>(a.italic) << 1 |
           static_cast<std::size_t>(a.underline) << 2 | static_cast<std::size_t>(a.superscript) << 3 |
           static_cast<std::size_t>(a.subscript) << 4;
}

const std::array<Tags, 32> kTags = [] {
    std::array<Tags, 32> table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        Attributes a;
        a.bold = (i & 1) != 0;
        a.italic = (i & 2) != 0;
        a.underline = (i & 4) != 0;
        a.superscript = (i & 8) != 0;
        a.subscript = (i & 16) != 0;
        Tags& t = table[TagsIndex(a)];
        if (a.bold) t.opening += "<strong>";
        if (a.italic) t.opening += "<em>";
        if (a.underline) t.opening += "<u>";
        if (a.superscript) t.opening += "<sup>";
        if (a.subscript) t.opening += "<sub>";
        if (a.subscript) t.closing += "</sub>";
        if (a.superscript) t.closing += "</sup>";
        if (a.underline) t.closing += "</u>";
        if (a.italic) t.closing += "</em>";
        if (a.bold) t.closing += "</strong>";
    }
    return table;
}();

// Page width assumed when turning the right margin into a print margin.
constexpr std::int32_t kPageWidth = 8 * 1440 + 720;

class HtmlWriter final : public ParagraphSink {
public:
    HtmlWriter(std::ostream& out, const ConvertOptions& o, bool headFromBegin)
        : out_(out), options_(o), headFromBegin_(headFromBegin), footer_(o) {}

    void Begin(const DocumentFacts& facts) override {
        title_ = PageTitle(facts.fileName);
        kind_ = facts.kindName;
        if (headFromBegin_) provenance_ = ProvenanceOf(facts, options_.origin);
    }

    void Put(Block block, IncomingParagraph& p) override {
        if (gaveUp_) return;
        Head(p.Properties());
        if (footer_.Take(block, p)) return;
        if (block == Block::Header) {
            if (!options_.headers) return;
            if (section_ != Section::Header) {
                Close();
                buf_ += "<header>\n";
                section_ = Section::Header;
            }
        } else if (section_ != Section::Main) {
            Close();
            buf_ += "<main>\n";
            section_ = Section::Main;
        }
        Write(p.Properties(), p.Runs());
    }

    // Paragraphs are written as their runs come, so that one of any length
    // takes bounded memory.
    bool TakesSpooled() const override { return true; }
    bool WantsSecondReading() const override { return gaveUp_; }
    // A held page gives the spool of a long paragraph its room.
    void Spooling() override {
        if (headFromBegin_) return;
        body_.Drop();
        gaveUp_ = true;
    }

    // The head says where the page came from, which only the whole reading
    // tells (whether the document looks truncated, its digest): unless
    // Begin's facts said it, the page was held until now.
    void End(const DocumentFacts& facts) override {
        if (gaveUp_) return;
        Paragraph none;
        none.leftMargin = 1440;
        none.rightMargin = 7 * 1440;
        Head(footer_.Empty() ? none : footer_.Lines().front().paragraph);
        if (section_ != Section::Main) {
            Close();
            buf_ += "<main>\n";
            section_ = Section::Main;
        }
        Close();
        if (!footer_.Empty()) {
            buf_ += "<footer>\n";
            pageBreak_ = false;
            for (const KeptParagraph& f : footer_.Lines()) Write(f.paragraph, f.Runs());
            buf_ += "</footer>\n";
        }
        buf_ += "</body>\n</html>\n";
        if (headFromBegin_) {
            Flush();
            return;
        }
        std::string head(head_, 0, provenanceAt_);
        Provenance(head, ProvenanceOf(facts, options_.origin));
        head.append(head_, provenanceAt_);
        out_.write(head.data(), static_cast<std::streamsize>(head.size()));
        body_.CopyTo(out_);
        out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
        buf_.clear();
    }

private:
    enum class Section { None, Header, Main };

    // Where the page came from, for archives.
    static void Provenance(std::string& head, const std::vector<ProvenanceItem>& items) {
        for (const ProvenanceItem& item : items) {
            head += "<meta name=\"";
            head += item.name;
            head += "\" content=\"";
            AppendEscaped(head, XmlSafe(item.value));
            head += "\">\n";
        }
    }

    void Head(const Paragraph& first) {
        if (headWritten_) return;
        headWritten_ = true;
        left_ = first.leftMargin;
        right_ = first.rightMargin > first.leftMargin ? first.rightMargin : first.leftMargin + 6 * 1440;
        const std::int32_t printRight = kPageWidth - right_ > 360 ? kPageWidth - right_ : 360;
        buf_ += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                "<meta name=\"generator\" content=\"";
        AppendEscaped(buf_, XmlSafe(GeneratorOf(options_)));
        buf_ += "\">\n";
        if (const auto date = SourceDate()) buf_ += "<meta name=\"date\" content=\"" + *date + "\">\n";
        provenanceAt_ = buf_.size();
        if (headFromBegin_) Provenance(buf_, provenance_);
        if (!kind_.empty()) {
            buf_ += "<meta name=\"description\" content=\"";
            AppendEscaped(buf_, kind_);
            buf_ += " document\">\n";
        }
        std::string css = kStyle;
        Replace(css, "var(--left)", Inches(left_));
        Replace(css, "var(--width)", Inches(right_ - left_));
        Replace(css, "var(--right)", Inches(printRight));
        buf_ += "<title>";
        AppendEscaped(buf_, title_);
        buf_ += "</title>\n<style>";
        buf_ += css;
        buf_ += "</style>\n</head>\n<body>\n";
        if (!headFromBegin_) head_.swap(buf_);
    }

    void Close() {
        if (section_ == Section::Header) buf_ += "</header>\n";
        if (section_ == Section::Main) buf_ += "</main>\n";
        section_ = Section::None;
    }

    std::string Style(const Paragraph& p, bool first) const {
        std::string s;
        const std::int32_t shift = (p.leftMargin - left_) + p.leftIndent;
        const bool ownWidth = p.leftMargin != left_ || p.rightMargin != right_ || p.rightIndent != 0 || p.leftIndent != 0;
        if (shift != 0) s += "margin-left:" + Inches(shift) + ";";
        if (ownWidth) {
            std::int32_t w = p.rightMargin - p.leftMargin - p.leftIndent - p.rightIndent;
            if (w < 1440) w = 1440;
            s += "width:" + Inches(w) + ";";
        }
        const std::int32_t indent = first ? p.firstLineIndent - p.leftIndent : 0;
        if (indent != 0) s += "text-indent:" + Inches(indent) + ";";
        if (p.align == Align::Centre) s += "text-align:center;";
        if (p.align == Align::Right) s += "text-align:right;";
        if (p.lineSpacing != kSingleSpacing && p.lineSpacing > 0) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "line-height:%.3g;", 1.2 * p.lineSpacing / kSingleSpacing);
            s += buf;
        }
        return s;
    }

    // Style, kept for the few layouts a document's paragraphs have: the
    // figures of each are written once.
    const std::string& StyleOf(const Paragraph& p, bool first) {
        const StyleKey key{left_,         right_,        p.leftMargin, p.rightMargin, p.leftIndent, p.rightIndent,
                           first ? p.firstLineIndent : p.leftIndent, p.lineSpacing, p.align};
        for (std::size_t i = 0; i < styles_; ++i)
            if (styleKeys_[i] == key) return styleTexts_[i];
        // Past the last place, the oldest layout's gives way.
        const std::size_t at = styles_ < kStyles ? styles_++ : nextStyle_++ % kStyles;
        styleKeys_[at] = key;
        styleTexts_[at] = Style(p, first);
        return styleTexts_[at];
    }

    void Open(const Paragraph& p, bool first) {
        // On screen the rule stands for the page's end; a printer starts
        // the page at the paragraph instead.
        if (pageBreak_) buf_ += "<hr class=\"page-break\">\n";
        buf_ += "<p";
        if (pageBreak_) buf_ += " class=\"pb\"";
        pageBreak_ = false;
        const std::string& s = StyleOf(p, first);
        if (!s.empty()) {
            buf_ += " style=\"";
            buf_ += s;
            buf_ += '"';
        }
        buf_ += '>';
    }

    // A <p> for each stretch between page breaks, written as the runs come.
    void Write(const Paragraph& p, RunReader runs) {
        const Run* r = runs.Next();
        if (!r) {
            Open(p, true);
            buf_ += "<br></p>\n";
            FlushIfFull();
            return;
        }
        bool first = true;   // no <p> of the paragraph is written yet
        bool open = false;
        // Where a run ends matters only to a tab after it: the runs of a
        // paragraph in memory that has none are not counted.
        countColumns_ = !runs.InMemory() || HasTab(runs);
        std::int64_t column = 0;
        const Run* last = nullptr;   // the run before, when r may continue it
        Run previous;
        for (; r; r = runs.Next()) {
            if (r->kind == RunKind::PageBreak) {
                if (open) CloseParagraph();
                open = false;
                last = nullptr;
                pageBreak_ = true;
                continue;
            }
            if (r->kind == RunKind::Command && !KeepsCommands(options_)) {
                last = nullptr;
                continue;
            }
            if (!open) {
                Open(p, first);
                column = first ? std::max(0, p.firstLineIndent / kTwipsPerColumn)
                               : std::max(0, p.leftIndent / kTwipsPerColumn);
                open = true;
                first = false;
            }
            const bool continues = last && r->kind != RunKind::Tab && r->kind == last->kind && r->attrs == last->attrs;
            WriteRun(p, *r, runs, column, continues);
            previous.kind = r->kind;
            previous.attrs = r->attrs;
            last = &previous;
            FlushIfFull();
        }
        if (open) CloseParagraph();
        FlushIfFull();
    }

    // The run r, in the tags of its attributes (closing those of the run
    // before); column is where it begins, moved past it.  following: the
    // runs after it.  continues: r goes on with the text of the run before
    // (a long run comes from a spool in pieces).
    void WriteRun(const Paragraph& p, const Run& r, const RunReader& following, std::int64_t& column,
                  bool continues) {
        std::string_view text = r.text;
        const char* cls = nullptr;
        switch (r.kind) {
        case RunKind::Tab: {
            const int at = column < INT32_MAX ? static_cast<int>(column) : INT32_MAX;
            tabSpaces_.assign(static_cast<std::size_t>(TabAdvance(p, at, following, KeepsCommands(options_))), ' ');
            text = tabSpaces_;
            cls = "tab";
            break;
        }
        case RunKind::Command: cls = "cmd"; break;
        default: break;
        }
        if (countColumns_) column += static_cast<std::int64_t>(Columns(text));
        if (continues) {
            AppendEscaped(buf_, text);
            return;
        }
        buf_ += closing_;
        const Attributes& a = r.attrs;
        const Tags& tags = kTags[TagsIndex(a)];
        if (!tags.opening.empty()) buf_ += tags.opening;
        const bool span = cls || a.size != kDefaultCharSize;
        if (span) {
            buf_ += "<span";
            if (cls) {
                buf_ += " class=\"";
                buf_ += cls;
                buf_ += '"';
            }
            if (a.size != kDefaultCharSize && a.size > 0) {
                char size[48];
                std::snprintf(size, sizeof size, " style=\"font-size:%gpt\"", a.size / 2.0);
                buf_ += size;
            }
            buf_ += '>';
        }
        AppendEscaped(buf_, text);
        closing_.clear();
        if (span) closing_ += "</span>";
        if (!tags.closing.empty()) closing_ += tags.closing;
    }

    // Whether a tab comes in the runs from here on (a copy reads them).
    static bool HasTab(RunReader runs) {
        while (const Run* r = runs.Next())
            if (r->kind == RunKind::Tab) return true;
        return false;
    }

    // Ends the <p> being written.
    void CloseParagraph() {
        buf_ += closing_;
        closing_.clear();
        buf_ += "</p>\n";
    }

    // The page is gathered in buf_ and written to out_ in large pieces.
    static constexpr std::size_t kFlushAt = std::size_t{1} << 16;

    void FlushIfFull() {
        if (buf_.size() >= kFlushAt) Flush();
    }

    // Held, the page that cannot be held any more is dropped: the
    // conversion reads the document again for a writer whose Begin says
    // everything the head does.
    void Flush() {
        if (headFromBegin_) out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
        else if (!body_.Write(buf_)) gaveUp_ = true;
        buf_.clear();
    }

    std::ostream& out_;
    const ConvertOptions& options_;
    std::string buf_;          // output not yet written
    std::string tabSpaces_;    // the spaces a tab stands for
    // What Style reads of a paragraph (its first line's indent counts only
    // as an indent against the left one).
    struct StyleKey {
        std::int32_t left, right;   // the page's, as the head set them
        std::int32_t leftMargin, rightMargin, leftIndent, rightIndent, lineIndent, lineSpacing;
        Align align;
        bool operator==(const StyleKey&) const = default;
    };
    static constexpr std::size_t kStyles = 8;
    std::array<StyleKey, kStyles> styleKeys_{};
    std::array<std::string, kStyles> styleTexts_;   // Style of each key
    std::size_t styles_ = 0;      // places taken
    std::size_t nextStyle_ = 0;   // the next to give way, once all are taken
    std::string closing_;      // the tags that close the run last written
    std::string title_, kind_;
    const bool headFromBegin_;
    std::vector<ProvenanceItem> provenance_;   // Begin's, when headFromBegin_
    bool gaveUp_ = false;         // the page could not be held: nothing is written
    std::string head_;            // the head but what it says of the page's source
    std::size_t provenanceAt_ = 0;   // where in head_ that goes
    HeldOutput body_;             // what follows the head, until End
    FooterLines footer_;
    Section section_ = Section::None;
    bool headWritten_ = false;
    bool pageBreak_ = false;
    bool countColumns_ = true;   // the paragraph being written has a tab
    std::int32_t left_ = 1440, right_ = 7 * 1440;
};

}  // namespace

std::unique_ptr<ParagraphSink> MakeHtmlWriter(std::ostream& out, const ConvertOptions& options, bool headFromBegin) {
    return std::make_unique<HtmlWriter>(out, options, headFromBegin);
}

std::unique_ptr<ParagraphSink> MakeHtmlWriter(std::ostream& out, const ConvertOptions& options) {
    return MakeHtmlWriter(out, options, false);
}

}  // namespace pfshost
