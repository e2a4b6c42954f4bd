// A paragraph as the assembler hands it to a sink: its properties, and its
// runs either in memory (a paragraph of ordinary length) or in a spool (one
// past kSpoolAt).  A sink reads the runs the same way whichever holds them,
// so that it writes a paragraph with one piece of code.
#pragma once

#include "pfshost/document.h"
#include "host/document/run_spool.h"

namespace pfshost {

// What a paragraph's runs use of what a format may lose: page breaks, tabs,
// command text, and the attributes of its text and command text.
struct RunsUse {
    bool pageBreaks = false, tabs = false, commands = false;
    bool bold = false, italic = false, underline = false, superscript = false, subscript = false;
    bool fontSize = false;

    // A run of kind in attrs, or more text of one.
    void Add(RunKind kind, const Attributes& attrs) {
        switch (kind) {
        case RunKind::PageBreak: pageBreaks = true; return;
        case RunKind::Tab: tabs = true; return;
        case RunKind::Command: commands = true; break;
        case RunKind::Text: break;
        case RunKind::TypedSpace: return;
        }
        AddAttributes(attrs);
    }
    void AddAttributes(const Attributes& attrs) {
        bold |= attrs.bold;
        italic |= attrs.italic;
        underline |= attrs.underline;
        superscript |= attrs.superscript;
        subscript |= attrs.subscript;
        fontSize |= attrs.size != kDefaultCharSize;
    }
    // What the runs a reader gives use.
    static RunsUse Of(RunReader runs);
};

class IncomingParagraph {
public:
    // The whole paragraph, runs and all.
    explicit IncomingParagraph(Paragraph& paragraph) : paragraph_(paragraph) {}
    // A paragraph whose runs are in spool (paragraph.runs is empty); the
    // spool has been synced and does not change while the sink has it.
    IncomingParagraph(Paragraph& paragraph, const RunSpool& spool) : paragraph_(paragraph), spool_(&spool) {}
    // The same, with what its runs use as their maker noted it.  Its runs
    // may then hold text of other attributes than their own, for a sink
    // that reads none (ParagraphSink::ReadsAttributes): use says them.
    IncomingParagraph(Paragraph& paragraph, const RunSpool* spool, const RunsUse& use)
        : paragraph_(paragraph), spool_(spool), use_(&use) {}

    // The paragraph's properties; its runs are those held in memory, none
    // when they are spooled.
    const Paragraph& Properties() const { return paragraph_; }
    // The runs in order, from the first, wherever they are.
    RunReader Runs() const { return spool_ ? RunReader(*spool_) : RunReader(paragraph_.runs); }
    bool Spooled() const { return spool_ != nullptr; }
    // What its runs use (read from them when their maker did not say).
    RunsUse Use() const { return use_ ? *use_ : RunsUse::Of(Runs()); }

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
    const RunsUse* use_ = nullptr;
};

}  // namespace pfshost
