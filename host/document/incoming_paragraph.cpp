/*
 * Drains a paragraph's runs, from memory or spool, into a tally of what they use or into a
 * paragraph its caller owns.
 */
#include "host/document/incoming_paragraph.h"

#include <utility>

namespace pfshost {

RunsUse RunsUse::Of(RunReader runs) {
    RunsUse use;
    while (const Run* r = runs.Next()) use.Add(r->kind, r->attrs);
    return use;
}

KeptParagraph IncomingParagraph::Keep() {
    if (spool_) {
        KeptParagraph kept = KeptParagraph::Copy(paragraph_, *spool_);
        // With the spool dropped, Runs() falls back to paragraph_.runs, which is empty here.
        spool_ = nullptr;
        return kept;
    }
    return KeptParagraph{std::move(paragraph_), nullptr};
}

Paragraph IncomingParagraph::Take() {
    if (spool_) {
        RunReader runs(*spool_);
        while (const Run* r = runs.Next()) paragraph_.runs.push_back(*r);
        spool_ = nullptr;
    }
    return std::move(paragraph_);
}

}  // namespace pfshost
