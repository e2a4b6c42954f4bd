/*
 * Works out which features of a document its output format cannot carry, or the options leave out,
 * as names for the report. Note gathers what each paragraph uses into the flags of has_, End adds
 * the margins known only for the document as a whole, and Lost sets the flags against the format.
 * Lost therefore comes after the last Note and End. LostFeatures makes the same passes over a
 * document already in memory.
 */
#include "lost.h"

namespace pfsconv {

using pfshost::Format;
using pfshost::RunKind;

// Flags are set and never cleared, so paragraphs may come in any order and a feature used many
// times is still named once.
void FeatureScan::Note(pfshost::Block block, const pfshost::Paragraph& p) {
    const bool body = block == pfshost::Block::Body;
    if (!body) {
        has_.headerFooter = true;
        if (!options_.headers) return;   // left out, so nothing of it is lost
    }
    if (p.align != pfshost::Align::Left) has_.alignment = true;
    if (p.leftIndent != 0 || p.rightIndent != 0 || p.firstLineIndent != 0) has_.indents = true;
    // Kept apart from indents for the sake of plain text: a paragraph with only a first-line
    // indent sets indents but not this, so Markdown reports "indents" and unwrapped text does not.
    if (p.leftIndent != 0 || p.rightIndent != 0) has_.blockIndents = true;
    if (p.lineSpacing != pfshost::kSingleSpacing) has_.spacing = true;
    // Margins and page breaks count only in the body; in a header or footer they are passed over.
    if (body && (p.leftMargin != 0 || p.rightMargin != 0)) has_.margins = true;
    for (const pfshost::Run& run : p.runs) {
        if (run.kind == RunKind::PageBreak) {
            if (body) has_.pageBreaks = true;
            continue;
        }
        // Tab stops that no tab uses change nothing in the output, so they count only when the
        // paragraph has a tab as well.
        if (run.kind == RunKind::Tab && !p.tabs.empty()) has_.tabStops = true;
        if (run.kind == RunKind::Command) has_.commands = true;
        if (run.kind == RunKind::Text || run.kind == RunKind::Command) {
            has_.bold |= run.attrs.bold;
            has_.italic |= run.attrs.italic;
            has_.underline |= run.attrs.underline;
            has_.superscript |= run.attrs.superscript;
            has_.subscript |= run.attrs.subscript;
            has_.fontSize |= run.attrs.size != pfshost::kDefaultCharSize;
        }
    }
}

// Margins may be given for the whole document and in no paragraph, where Note would not see them.
void FeatureScan::End(const pfshost::DocumentFacts& facts) {
    if (facts.leftMargin != 0 || facts.rightMargin != 0) has_.margins = true;
}

std::vector<std::string> FeatureScan::Lost(Format format) const {
    std::vector<std::string> lost;
    // The trace records every callback, whatever --no-headers and
    // --no-commands leave out of the other formats.
    if (format == Format::Json) return lost;
    auto lose = [&](bool present, const char* what) {
        if (present) lost.emplace_back(what);
    };
    // These two depend on the options and not on the format, so even a format that loses nothing
    // below can report them.
    lose(has_.headerFooter && !options_.headers, "header and footer");
    lose(has_.commands && !options_.commands, "embedded commands");
    switch (format) {
        case Format::Text:
            lose(has_.bold, "bold");
            lose(has_.italic, "italic");
            lose(has_.underline, "underline");
            lose(has_.superscript, "superscript");
            lose(has_.subscript, "subscript");
            lose(has_.fontSize, "font size");
            // Wrapped text (-w) lays out indents and alignment; one line
            // per paragraph keeps the first line's indent (as leading
            // spaces) but not the indents of the lines after it.  Tabs
            // are expanded to the document's tab stops.
            lose(has_.alignment && options_.width == 0, "alignment");
            // With -w 0 a left indent of the whole paragraph is reported; with -w 72 it is laid
            // out, and so is not.
            lose(has_.blockIndents && options_.width == 0, "indents");
            lose(has_.spacing, "line spacing");
            lose(has_.margins, "margins");
            break;
        case Format::Markdown:
            lose(has_.fontSize, "font size");
            lose(has_.alignment, "alignment");
            lose(has_.indents, "indents");
            lose(has_.spacing, "line spacing");
            lose(has_.tabStops, "tab stops");
            lose(has_.margins, "margins");
            lose(has_.pageBreaks, "page breaks");
            break;
        case Format::Epub:
            // Tabs become spaces in the book's reflowing text.
            lose(has_.tabStops, "tab stops");
            break;
        case Format::Html:
        // Already answered by the early return above; the label only completes the switch.
        case Format::Json:
        case Format::Odt:
        case Format::Fodt:
            break;
    }
    return lost;
}

std::vector<std::string> LostFeatures(const pfshost::Document& doc, Format format,
                                      const pfshost::ConvertOptions& options) {
    FeatureScan scan(options);
    for (const pfshost::Paragraph& p : doc.body) scan.Note(pfshost::Block::Body, p);
    for (const pfshost::Paragraph& p : doc.header) scan.Note(pfshost::Block::Header, p);
    for (const pfshost::Paragraph& p : doc.footer) scan.Note(pfshost::Block::Footer, p);
    scan.End(doc.facts);
    return scan.Lost(format);
}

}  // namespace pfsconv
