// Paragraphs handed to a sink as the assembler hands a long one: its runs
// in a spool, every text run cut into pieces of one to three bytes (as a
// long run comes out of a spool), for tests that compare a writer's output
// for a spooled paragraph with its output for the same paragraph whole.
#pragma once

#include "host/document/assembler.h"

namespace pfstest {

inline void PutSpooled(pfshost::ParagraphSink& sink, pfshost::Block block, const pfshost::Paragraph& p) {
    if (p.runs.empty()) {
        sink.Put(block, pfshost::Paragraph(p));
        return;
    }
    pfshost::RunSpool spool;
    for (const pfshost::Run& r : p.runs) {
        for (std::size_t at = 0, n = 1; at < r.text.size() || (at == 0 && r.text.empty()); at += n, n = n % 3 + 1) {
            pfshost::Run piece = r;
            piece.text = r.text.substr(at, n);
            spool.Add(piece);
            if (r.text.empty()) break;
        }
    }
    spool.Sync();
    pfshost::Paragraph properties = p;
    properties.runs.clear();
    pfshost::IncomingParagraph spooled(properties, spool);
    sink.Put(block, spooled);
}

}  // namespace pfstest
