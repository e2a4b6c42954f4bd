// What a format cannot keep of a document: the report's "lost" field.
#pragma once

#include <string>
#include <vector>

#include "host/assembler.h"
#include "host/convert.h"
#include "host/document.h"

namespace pfsconv {

// Notes, paragraph by paragraph, what the document holds that some format
// may drop, without keeping the paragraphs.
class FeatureScan final : public pfshost::ParagraphSink {
public:
    // options: --no-headers, --no-commands and -w as used.
    explicit FeatureScan(const pfshost::ConvertOptions& options) : options_(options) {}
    void Put(pfshost::Block block, pfshost::Paragraph&& paragraph) override { Note(block, paragraph); }
    void End(const pfshost::DocumentFacts& facts) override;
    void Note(pfshost::Block block, const pfshost::Paragraph& paragraph);

    // What a document in format loses: "bold", "alignment", ...
    std::vector<std::string> Lost(pfshost::Format format) const;

private:
    struct Present {
        bool bold = false, italic = false, underline = false, superscript = false, subscript = false;
        bool fontSize = false, alignment = false, indents = false, blockIndents = false, spacing = false;
        bool tabStops = false, pageBreaks = false, commands = false, margins = false;
        bool headerFooter = false;
    };
    const pfshost::ConvertOptions& options_;
    Present has_;
};

// The same for a whole model.
std::vector<std::string> LostFeatures(const pfshost::Document& doc, pfshost::Format format,
                                      const pfshost::ConvertOptions& options);

}  // namespace pfsconv
