/*
 * Fills the caller's DocumentSummary as paragraphs pass: Put gathers header and footer lines and
 * remembers tab stops, then End stores the facts and chooses which stops to keep.
 */
#include "host/document/summary_builder.h"

#include <utility>

namespace pfshost {

namespace {

std::string LineText(const IncomingParagraph& line) {
    std::string text;
    RunReader runs = line.Runs();
    while (const Run* run = runs.Next()) {
        if (run->kind == RunKind::Tab) text += '\t';
        else if (run->kind != RunKind::PageBreak) text += run->text;
    }
    return text;
}

}  // namespace

void SummaryBuilder::Put(Block block, IncomingParagraph& paragraph) {
    const Paragraph& p = paragraph.Properties();
    if (block == Block::Body) {
        // Set by the first body paragraph even when it has no stops, so that an empty list still
        // wins over the header's in End.
        if (!bodyTabs_) bodyTabs_ = p.tabs;
        return;
    }
    if (block == Block::Header && !headerTabs_) headerTabs_ = p.tabs;
    std::vector<SummaryLine>& lines = block == Block::Header ? summary_.header : summary_.footer;
    lines.push_back(SummaryLine{LineText(paragraph), p.align});
}

void SummaryBuilder::End(const DocumentFacts& facts) {
    summary_.facts = facts;
    if (bodyTabs_) summary_.startTabs = std::move(*bodyTabs_);
    else if (headerTabs_) summary_.startTabs = std::move(*headerTabs_);
}

}  // namespace pfshost
