// The footer lines of a paragraph writer.  The module sends them before the
// body, and every format writes them after it: they are kept until the end
// (a spooled line with a spool of its own), or dropped when the options
// leave the header and footer out.
#pragma once

#include <vector>

#include "host/document/incoming_paragraph.h"
#include "pfshost/document.h"
#include "pfshost/options.h"

namespace pfshost {

class FooterLines {
public:
    explicit FooterLines(const ConvertOptions& options) : keep_(options.headers) {}

    // Takes the paragraph when it is a footer line; false for the others,
    // which the writer writes.
    bool Take(Block block, IncomingParagraph& paragraph) {
        if (block != Block::Footer) return false;
        if (keep_) lines_.push_back(paragraph.Keep());
        return true;
    }

    bool Empty() const { return lines_.empty(); }
    const std::vector<KeptParagraph>& Lines() const { return lines_; }

private:
    bool keep_;
    std::vector<KeptParagraph> lines_;
};

}  // namespace pfshost
