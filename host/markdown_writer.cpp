// Markdown (CommonMark): one paragraph per block, bold and italic as
// emphasis where CommonMark reads it as such (inline HTML where it would
// not), underline, superscript and subscript as inline HTML; alignment,
// indents, spacing and page breaks left out.  Header lines come first and
// footer lines last, each set apart by a thematic break.
#include <ostream>
#include <vector>

#include "layout.h"
#include "writers.h"

namespace pfshost {

namespace {

bool IsSpace(char c) { return c == ' '; }
bool IsAsciiPunct(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// Backslash-escapes what CommonMark would read as markup.  atLineStart:
// the text begins the paragraph's line.
std::string Escape(std::string_view text, bool atLineStart) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': case '`': case '*': case '_': case '[': case ']': case '<': case '>':
        case '&': case '!': case '|': case '~': case '#': case '{': case '}':
            out += '\\';
            out += c;
            continue;
        default:
            break;
        }
        if (atLineStart && out.empty() && (c == '-' || c == '+' || c == '=')) {
            out += '\\';
            out += c;
            continue;
        }
        out += c;
    }
    // "1." or "1)" opening a line would start a list.
    if (atLineStart) {
        std::size_t d = 0;
        while (d < out.size() && out[d] >= '0' && out[d] <= '9') ++d;
        if (d > 0 && d < out.size() && (out[d] == '.' || out[d] == ')')) out.insert(d, "\\");
    }
    return out;
}

struct Piece {
    std::string text;   // raw UTF-8, not yet escaped
    Attributes attrs;
};

class MarkdownWriter final : public ParagraphSink {
public:
    MarkdownWriter(std::ostream& out, const ConvertOptions& o) : out_(out), options_(o) {}

    void Put(Block block, Paragraph&& p) override {
        switch (block) {
        case Block::Header:
            if (options_.headers) {
                if (Write(p)) wroteHeader_ = true;
            }
            break;
        case Block::Footer:
            if (options_.headers) footer_.push_back(std::move(p));
            break;
        case Block::Body:
            if (wroteHeader_ && !ruledHeader_) {
                Separate();
                out_ << "* * *\n";
                ruledHeader_ = true;
            }
            Write(p);
            break;
        }
    }

    void End(const DocumentFacts&) override {
        std::vector<std::string> lines;
        for (const Paragraph& p : footer_) {
            std::string s = Render(p);
            if (!s.empty()) lines.push_back(std::move(s));
        }
        if (lines.empty()) return;
        if (any_) {
            Separate();
            out_ << "* * *\n";
        }
        for (const std::string& s : lines) {
            Separate();
            out_ << s << '\n';
        }
    }

private:
    void Separate() {
        if (any_) out_ << '\n';
        any_ = true;
    }

    bool Write(const Paragraph& p) {
        const std::string s = Render(p);
        if (s.empty()) return false;
        Separate();
        out_ << s << '\n';
        return true;
    }

    // One line of Markdown for the paragraph ("" when it shows nothing).
    std::string Render(const Paragraph& p) {
        std::vector<Piece> pieces;
        for (const Run& r : p.runs) {
            std::string text;
            switch (r.kind) {
            case RunKind::Text: text = r.text; break;
            case RunKind::Command:
                if (!options_.commands) continue;
                text = r.text;
                break;
            case RunKind::TypedSpace:
            case RunKind::Tab: text = " "; break;
            case RunKind::PageBreak: continue;
            }
            if (!pieces.empty() && pieces.back().attrs == r.attrs) pieces.back().text += text;
            else pieces.push_back(Piece{text, r.attrs});
        }
        // Trim the paragraph: leading spaces would make a code block.
        while (!pieces.empty()) {
            auto& t = pieces.front().text;
            const auto n = t.find_first_not_of(' ');
            if (n == std::string::npos) { pieces.erase(pieces.begin()); continue; }
            t.erase(0, n);
            break;
        }
        while (!pieces.empty()) {
            auto& t = pieces.back().text;
            const auto n = t.find_last_not_of(' ');
            if (n == std::string::npos) { pieces.pop_back(); continue; }
            t.erase(n + 1);
            break;
        }
        std::string out;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Piece& pc = pieces[i];
            // Spaces at the edges of a styled piece go outside its markup.
            const auto b = pc.text.find_first_not_of(' ');
            if (b == std::string::npos) {
                out += pc.text;
                continue;
            }
            const auto e = pc.text.find_last_not_of(' ');
            const std::string lead = pc.text.substr(0, b);
            const std::string core = pc.text.substr(b, e - b + 1);
            const std::string trail = pc.text.substr(e + 1);
            out += lead;
            const char prev = out.empty() ? ' ' : out.back();
            char next = ' ';
            if (trail.empty() && i + 1 < pieces.size() && !pieces[i + 1].text.empty()) next = pieces[i + 1].text[0];
            out += Styled(core, pc.attrs, prev, next, out.empty());
            out += trail;
        }
        return out;
    }

    static std::string Styled(const std::string& core, const Attributes& a, char prev, char next, bool atStart) {
        std::string body = Escape(core, atStart);
        if (a.underline) body = "<u>" + body + "</u>";
        if (a.superscript) body = "<sup>" + body + "</sup>";
        if (a.subscript) body = "<sub>" + body + "</sub>";
        if (!a.bold && !a.italic) return body;
        // CommonMark reads * as emphasis only where it flanks the text;
        // with a space or safe punctuation on both sides it always does.
        const bool openOk = IsSpace(prev) || (IsAsciiPunct(prev) && prev != '*' && prev != '\\');
        const bool closeOk = IsSpace(next) || (IsAsciiPunct(next) && next != '*');
        if (openOk && closeOk) {
            const std::string d = a.bold && a.italic ? "***" : a.bold ? "**" : "*";
            return d + body + d;
        }
        if (a.italic) body = "<em>" + body + "</em>";
        if (a.bold) body = "<strong>" + body + "</strong>";
        return body;
    }

    std::ostream& out_;
    const ConvertOptions& options_;
    std::vector<Paragraph> footer_;
    bool any_ = false;
    bool wroteHeader_ = false;
    bool ruledHeader_ = false;
};

}  // namespace

std::unique_ptr<ParagraphSink> MakeMarkdownWriter(std::ostream& out, const ConvertOptions& options) {
    return std::make_unique<MarkdownWriter>(out, options);
}

}  // namespace pfshost
