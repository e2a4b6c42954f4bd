#include "host/writers/layout.h"

#include <cstdio>

namespace pfshost {

std::size_t Columns(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

namespace {

// The stop a tab at a text column goes to.
struct NextStop {
    std::int64_t here = 0;    // the tab's place, twips from the page's left edge
    std::int64_t next = -1;   // the stop's, -1 when no stop lies to the right
    bool decimal = false;
};

NextStop FindStop(const Paragraph& p, int column) {
    NextStop s;
    s.here = static_cast<std::int64_t>(p.leftMargin) + static_cast<std::int64_t>(column) * kTwipsPerColumn;
    for (const TabStop& t : p.tabs) {
        if (t.position > s.here && (s.next < 0 || t.position < s.next)) {
            s.next = t.position;
            s.decimal = t.kind == TabKind::Decimal;
        }
    }
    return s;
}

// before: the columns of the text after the tab that come before its
// first "." (only for a decimal stop).
int Advance(const Paragraph& p, const NextStop& s, std::int64_t before) {
    const std::int64_t here = s.here;
    std::int64_t next = s.next;
    if (s.decimal) {
        const std::int64_t cols = (next - here + kTwipsPerColumn - 1) / kTwipsPerColumn - before;
        return cols < 1 ? 1 : cols > 1000 ? 1000 : static_cast<int>(cols);
    }
    if (next < 0) {
        // No stop to the right: every half inch from the left margin.
        const std::int64_t fromMargin = here - p.leftMargin;
        next = p.leftMargin + (fromMargin / 720 + 1) * 720;
    }
    const std::int64_t cols = (next - here + kTwipsPerColumn - 1) / kTwipsPerColumn;
    return cols < 1 ? 1 : cols > 1000 ? 1000 : static_cast<int>(cols);
}

std::int64_t ColumnsBeforeDot(std::string_view following) {
    return static_cast<std::int64_t>(Columns(following.substr(0, following.find('.'))));
}

}  // namespace

int TabAdvance(const Paragraph& p, int column, std::string_view following) {
    return Advance(p, FindStop(p, column), ColumnsBeforeDot(following));
}

int TabAdvance(const Paragraph& p, int column, const RunReader& following, bool keepCommands) {
    const NextStop s = FindStop(p, column);
    if (!s.decimal) return Advance(p, s, 0);
    std::int64_t before = 0;
    RunReader ahead = following;
    while (const Run* r = ahead.Next()) {
        if (r->kind == RunKind::Tab || r->kind == RunKind::PageBreak) break;
        if (r->kind == RunKind::Command && !keepCommands) continue;
        const auto dot = r->text.find('.');
        before += static_cast<std::int64_t>(Columns(std::string_view(r->text).substr(0, dot)));
        if (dot != std::string::npos) break;
    }
    return Advance(p, s, before);
}

std::string Inches(std::int32_t twips) {
    char buf[32];
    const double in = static_cast<double>(twips) / 1440.0;
    std::snprintf(buf, sizeof buf, "%.4g", in);
    std::string s(buf);
    if (s == "-0") s = "0";
    return s + "in";
}

}  // namespace pfshost
