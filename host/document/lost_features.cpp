/*
 * Works out which features a document uses that an output format drops. Scan only turns flags on,
 * in one set for the body and one for header and footer lines, so the order of the paragraphs does
 * not matter. Lost reads those sets without changing them, so one scan can answer for several
 * formats, and the order of its checks is the order of the names it returns.
 */
#include "host/document/lost_features.h"

namespace pfshost {

void FeatureScan::Present::Add(const Present& o) {
    bold |= o.bold, italic |= o.italic, underline |= o.underline;
    superscript |= o.superscript, subscript |= o.subscript, fontSize |= o.fontSize;
    alignment |= o.alignment, indents |= o.indents, blockIndents |= o.blockIndents;
    spacing |= o.spacing, tabStops |= o.tabStops;
    pageBreaks |= o.pageBreaks, commands |= o.commands, margins |= o.margins;
}

void FeatureScan::Scan(Block block, const Paragraph& p, const RunsUse& runs) {
    const bool body = block == Block::Body;
    if (!body) hasHeaderFooter_ = true;
    Present& has = body ? body_ : headerFooter_;
    if (p.align != Align::Left) has.alignment = true;
    if (p.leftIndent != 0 || p.rightIndent != 0 || p.firstLineIndent != 0) has.indents = true;
    // Narrower than indents: a paragraph whose only indent is firstLineIndent sets indents alone,
    // which Markdown reports and plain text does not.
    if (p.leftIndent != 0 || p.rightIndent != 0) has.blockIndents = true;
    if (p.lineSpacing != kSingleSpacing) has.spacing = true;
    // Margins and page breaks count in the body alone; headerFooter_ never has either flag set.
    if (body && (p.leftMargin != 0 || p.rightMargin != 0)) has.margins = true;
    has.pageBreaks |= runs.pageBreaks && body;
    // Needs both: a tab in a paragraph without stops, or stops that no tab uses, sets nothing.
    has.tabStops |= runs.tabs && !p.tabs.empty();
    has.commands |= runs.commands;
    has.bold |= runs.bold;
    has.italic |= runs.italic;
    has.underline |= runs.underline;
    has.superscript |= runs.superscript;
    has.subscript |= runs.subscript;
    has.fontSize |= runs.fontSize;
}

std::vector<std::string> FeatureScan::Lost(Format format, const ConvertOptions& options,
                                           const DocumentFacts& facts) const {
    std::vector<std::string> lost;
    // The trace records every callback, whatever --no-headers and
    // --no-commands leave out of the other formats.
    if (format == Format::Json) return lost;
    Present has = body_;
    // Without headers, bold found only in a header line is not reported as bold; the whole header
    // is reported instead.
    if (options.headers) has.Add(headerFooter_);
    if (facts.leftMargin != 0 || facts.rightMargin != 0) has.margins = true;
    auto lose = [&](bool present, const char* what) {
        if (present) lost.emplace_back(what);
    };
    // This and the next check do not look at the format, so Html or Pdf can report them too.
    if (hasHeaderFooter_ && !options.headers) lost.emplace_back("header and footer");
    if (has.commands && !KeepsCommands(options)) lost.emplace_back("embedded commands");
    // What plain text and Markdown both lose.  Text keeps the first
    // line's indent (as leading spaces) and expands tabs to the document's
    // stops; Markdown keeps neither.
    auto layout = [&](bool keepsLayout, bool text) {
        // With a width of 72, keepsLayout is true and alignment and indents go unreported, while
        // line spacing and margins are still listed.
        lose(has.alignment && !keepsLayout, "alignment");
        lose((text ? has.blockIndents : has.indents) && !keepsLayout, "indents");
        lose(has.spacing, "line spacing");
        lose(has.tabStops && !text, "tab stops");
        lose(has.margins, "margins");
    };
    switch (format) {
        case Format::Text:
            lose(has.bold, "bold");
            lose(has.italic, "italic");
            lose(has.underline, "underline");
            lose(has.superscript, "superscript");
            lose(has.subscript, "subscript");
            lose(has.fontSize, "font size");
            // Wrapped text (-w) lays out indents and alignment; one line
            // per paragraph keeps only the first line's indent.
            layout(options.width != 0, true);
            break;
        case Format::Markdown:
            lose(has.fontSize, "font size");
            layout(false, false);
            lose(has.pageBreaks, "page breaks");
            break;
        case Format::Epub:
            // Tabs become spaces in the book's reflowing text.
            lose(has.tabStops, "tab stops");
            break;
        case Format::Html:
        case Format::Json:
        case Format::Odt:
        case Format::Fodt:
        case Format::Pdf:
        case Format::Docx:
            break;
    }
    return lost;
}

std::vector<std::string> LostFeatures(const Document& doc, Format format, const ConvertOptions& options) {
    FeatureScan scan;
    for (const Paragraph& p : doc.body) scan.Scan(Block::Body, p);
    for (const Paragraph& p : doc.header) scan.Scan(Block::Header, p);
    for (const Paragraph& p : doc.footer) scan.Scan(Block::Footer, p);
    return scan.Lost(format, options, doc.facts);
}

}  // namespace pfshost
