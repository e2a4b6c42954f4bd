// What a document loses in each output format: the features it uses that
// the format (with the options given: --no-headers, --no-commands, -w)
// cannot keep, learnt from the paragraphs as the conversion makes them.
#pragma once

#include <string>
#include <vector>

#include "host/document/assembler.h"
#include "pfshost/options.h"
#include "pfshost/document.h"

namespace pfshost {

class FeatureScan {
public:
    // Notes what the paragraph uses.
    void Scan(Block block, const Paragraph& paragraph) {
        Scan(block, paragraph, RunsUse::Of(RunReader(paragraph.runs)));
    }
    // The same for a paragraph whose runs use what runs says.
    void Scan(Block block, const Paragraph& paragraph, const RunsUse& runs);
    // What format loses of everything scanned, given the document's facts:
    // "bold", "alignment", ...
    std::vector<std::string> Lost(Format format, const ConvertOptions& options, const DocumentFacts& facts) const;

private:
    struct Present {
        bool bold = false, italic = false, underline = false, superscript = false, subscript = false;
        bool fontSize = false, alignment = false, indents = false, blockIndents = false, spacing = false;
        bool tabStops = false, pageBreaks = false, commands = false, margins = false;

        void Add(const Present& other);
    };
    // Header and footer lines apart: --no-headers leaves them out.
    Present body_, headerFooter_;
    bool hasHeaderFooter_ = false;
};

// A ParagraphSink that scans every paragraph before it hands it on.
class ScanningSink final : public ParagraphSink {
public:
    ScanningSink(ParagraphSink& next, FeatureScan& scan) : next_(next), scan_(scan) {}
    void Begin(const DocumentFacts& facts) override { next_.Begin(facts); }
    void Put(Block block, IncomingParagraph& paragraph) override {
        scan_.Scan(block, paragraph.Properties(), paragraph.Use());
        next_.Put(block, paragraph);
    }
    void End(const DocumentFacts& facts) override { next_.End(facts); }
    bool TakesSpooled() const override { return next_.TakesSpooled(); }
    bool ReadsAttributes() const override { return next_.ReadsAttributes(); }
    bool WantsSecondReading() const override { return next_.WantsSecondReading(); }
    void Spooling() override { next_.Spooling(); }

private:
    ParagraphSink& next_;
    FeatureScan& scan_;
};

// The features of a whole document that format loses.
std::vector<std::string> LostFeatures(const Document& doc, Format format, const ConvertOptions& options);

}  // namespace pfshost
