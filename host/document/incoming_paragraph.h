// A paragraph as the assembler hands it to a sink: its properties, and its
// runs either in memory (a paragraph of ordinary length) or in a spool (one
// past kSpoolAt).  A sink reads the runs the same way whichever holds them,
// so that it writes a paragraph with one piece of code.
#pragma once

#include "pfshost/document.h"
#include "host/document/run_spool.h"

namespace pfshost {

class IncomingParagraph {
public:
    // The whole paragraph, runs and all.
    explicit IncomingParagraph(Paragraph& paragraph) : paragraph_(paragraph) {}
    // A paragraph whose runs are in spool (paragraph.runs is empty); the
    // spool has been synced and does not change while the sink has it.
    IncomingParagraph(Paragraph& paragraph, const RunSpool& spool) : paragraph_(paragraph), spool_(&spool) {}

    // The paragraph's properties; its runs are those held in memory, none
    // when they are spooled.
    const Paragraph& Properties() const { return paragraph_; }
    // The runs in order, from the first, wherever they are.
    RunReader Runs() const { return spool_ ? RunReader(*spool_) : RunReader(paragraph_.runs); }
    bool Spooled() const { return spool_ != nullptr; }

    // The paragraph kept for later (a header or footer line written once the
    // body is): runs in memory are moved out, spooled ones copied to a spool
    // of its own.  Runs() reads nothing after it.
    KeptParagraph Keep();
    // The paragraph with all its runs in memory (for the document model),
    // moved out; Runs() reads nothing after it.
    Paragraph Take();

private:
    Paragraph& paragraph_;
    const RunSpool* spool_ = nullptr;
};

}  // namespace pfshost
