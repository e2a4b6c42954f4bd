// Shared helpers of the header tests: a stream whose header operations can
// be called directly, and a one-line summary of what they store.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "filter/procdata.h"
#include "support/docbuilder.h"
#include "support/stream.h"

namespace headertest {

struct Direct {
    explicit Direct(pfstest::Bytes bytes) : s(std::move(bytes)) {}
    ProcData* proc() { return s.proc; }
    BufferedFile* file() { return s.file; }
    pfstest::Stream s;
};

// Bytes with text written over them at an offset (the file grows if need be).
inline pfstest::Bytes Poke(pfstest::Bytes bytes, std::size_t at, const pfstest::Bytes& text) {
    if (bytes.size() < at + text.size()) bytes.resize(at + text.size(), 0);
    for (std::size_t i = 0; i < text.size(); ++i) bytes[at + i] = text[i];
    return bytes;
}

// The tab table as "5d 5 12d 20" (d: decimal; another kind shows as k<n>),
// with "|end" when the marker follows the last stop.
inline std::string TabSummary(const ProcData* proc) {
    const pfs::SaveArea& save = proc->save;
    std::string out;
    for (int i = 0; i < save.tabCount && i < pfs::kTabSlots; ++i) {
        if (!out.empty()) out += ' ';
        out += std::to_string(static_cast<std::int16_t>(save.tabPos[i]));
        if (save.tabKind[i] == 0x2E) {
            out += 'd';
        } else if (save.tabKind[i] != 0) {
            out += "k" + std::to_string(save.tabKind[i]);
        }
    }
    if (save.tabCount >= 0 && save.tabCount < pfs::kTabSlots && save.tabPos[save.tabCount] == 0xFFFF) {
        out += "|end";
    }
    return out;
}

// What a header reader stores, in one line:
// "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs |end".
inline std::string HeaderSummary(const ProcData* proc) {
    char buf[200];
    const pfs::DocFacts& d = proc->doc;
    std::snprintf(buf, sizeof buf, "margins %d %d len %d %d %d %d pending 0x%02X align %d %d attr %d %d tabs ",
                  proc->save.leftMargin, proc->save.rightMargin, d.hfTextLen[0], d.hfTextLen[1],
                  d.hfTextLen[2], d.hfTextLen[3], proc->save.hfPending, d.headerAlign, d.footerAlign,
                  d.headerAttr, d.footerAttr);
    return buf + TabSummary(proc);
}

}  // namespace headertest
