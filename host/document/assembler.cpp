#include "host/document/assembler.h"

namespace pfshost {

namespace {

constexpr std::uint16_t kTab = 0x09;
constexpr std::uint16_t kStar = 0x2A;
constexpr std::uint16_t kSpace = 0x20;

}  // namespace

ParagraphAssembler::ParagraphAssembler(const CodePage& codePage, ParagraphSink& sink, DocumentFacts& facts)
    : codePage_(codePage), sink_(sink), facts_(facts), bodyCountsOnly_(sink.BodyCountsOnly()) {
    for (std::uint16_t b = 0; b <= 0xFF; ++b)
        if (b != kTab) run_.SetGlyph(static_cast<std::uint8_t>(b), codePage_.Utf8(b));
}

void ParagraphAssembler::AppendPending() {
    const std::string_view text = run_.Text();
    if (!Counting()) current_.runs.back().text.append(text);
    textBytes_ += text.size();
    facts_.characters += run_.Taken() - takenCounted_;
    takenCounted_ = run_.Taken();
    run_.Clear();
}

void ParagraphAssembler::SpoolIfLarge() {
    // Many short runs (an attribute change at every character) take more
    // memory than their text: the runs count too.
    if (textBytes_ + current_.runs.size() * sizeof(Run) < kSpoolAt || !sink_.TakesSpooled()) return;
    if (spool_.Empty()) sink_.Spooling();
    for (const Run& r : current_.runs) spool_.Add(r);
    current_.runs.clear();
    textBytes_ = 0;
    // The next character opens a run of its own (its neighbour in the
    // spool reads on into it).
    run_.Close();
}

void ParagraphAssembler::CloseTextRun() {
    if (!run_.Empty()) AppendPending();
    run_.Close();
}

void ParagraphAssembler::Append(RunKind kind, std::string_view text) {
    CloseTextRun();
    if (kind != RunKind::PageBreak) {
        sawCharacter_ = true;
        spacingAtCharacter_ = current_.lineSpacing;
    }
    auto& runs = current_.runs;
    if (Counting()) {
        // One empty run says the paragraph holds something.
        if (runs.empty()) runs.push_back(Run{kind, {}, attrs_});
        if (kind == RunKind::Text) run_.Open();
        return;
    }
    const bool merges = kind != RunKind::Tab && kind != RunKind::PageBreak;
    if (merges && !runs.empty() && runs.back().kind == kind && runs.back().attrs == attrs_) {
        runs.back().text += text;
    } else {
        runs.push_back(Run{kind, std::string(text), attrs_});
    }
    textBytes_ += text.size();
    if (kind == RunKind::Text) run_.Open();
    SpoolIfLarge();
}

void ParagraphAssembler::PutChar(std::uint16_t ch) {
    // Most characters continue the text run before them: they are gathered
    // in run_ at the cost of a copy (the stream gives them to it at once).
    if (!run_.Take(ch)) PutOtherChar(ch);
}

void ParagraphAssembler::PutOtherChar(std::uint16_t ch) {
    ++facts_.characters;
    if (ch > 0xFF) {
        ++badCharacters_;
        return;
    }
    if (ch == kTab) {
        Append(RunKind::Tab, {});
        return;
    }
    // A character that opens a text run, or one that comes when run_'s
    // text is full or takes more than 4 bytes (its run's text takes it whole).
    Append(RunKind::Text, codePage_.Utf8(ch));
}

void ParagraphAssembler::PutTypedChar(std::uint16_t ch, std::uint16_t) {
    ++facts_.characters;
    if (ch > 0xFF) {
        // The echo of a command cut short by the end of the file.
        ++badCharacters_;
        return;
    }
    if (ch == kStar) {
        Append(RunKind::Command, "*");
        inCommand_ = !inCommand_;
        return;
    }
    if (!inCommand_ && ch == kSpace) {
        Append(RunKind::TypedSpace, " ");
        return;
    }
    // Command text; a line end or other control byte within a command that
    // runs across lines reads as a space.
    Append(RunKind::Command, ch < 0x20 ? std::string_view(" ") : codePage_.Utf8(ch));
}

void ParagraphAssembler::PutSpecial(std::uint16_t code, std::uint16_t) {
    if (code == SO_SPECIAL_PAGE_BREAK) {
        ++facts_.pageBreaks;
        Append(RunKind::PageBreak, {});
    }
}

void ParagraphAssembler::PutCharAttr(std::uint16_t attr, std::uint16_t state) {
    CloseTextRun();
    const bool on = state != SO_ATTR_OFF;
    switch (attr) {
    case SO_ATTR_BOLD: attrs_.bold = on; break;
    case SO_ATTR_ITALIC: attrs_.italic = on; break;
    case SO_ATTR_UNDERLINE: attrs_.underline = on; break;
    case SO_ATTR_SUBSCRIPT: attrs_.subscript = on; break;
    case SO_ATTR_SUPERSCRIPT: attrs_.superscript = on; break;
    default: break;
    }
}

void ParagraphAssembler::PutCharSize(std::uint16_t size) {
    CloseTextRun();
    if (size > 0) attrs_.size = size;
}

void ParagraphAssembler::PutParaAlign(std::uint16_t align) {
    current_.align = align == SO_ALIGN_RIGHT ? Align::Right : align == SO_ALIGN_CENTRE ? Align::Centre : Align::Left;
}

void ParagraphAssembler::PutParaIndents(std::int32_t left, std::int32_t right, std::int32_t firstLine) {
    current_.leftIndent = left;
    current_.rightIndent = right;
    current_.firstLineIndent = firstLine;
}

void ParagraphAssembler::StartTabs() { pendingTabs_.clear(); }

void ParagraphAssembler::EndTabs() { current_.tabs = pendingTabs_; }

void ParagraphAssembler::PutTabStop(const TabStopRec& stop) {
    TabStop t;
    t.position = stop.position;
    t.kind = stop.kind == SO_TAB_DECIMAL ? TabKind::Decimal : TabKind::Ordinary;
    t.alignChar = t.kind == TabKind::Decimal ? static_cast<char32_t>(stop.alignChar != SO_TAB_ALIGN_NONE ? stop.alignChar : SO_TAB_ALIGN_DECIMAL) : 0;
    pendingTabs_.push_back(t);
}

void ParagraphAssembler::PutMargins(std::int32_t left, std::int32_t right) {
    current_.leftMargin = left;
    current_.rightMargin = right;
    if (!marginsSeen_) {
        marginsSeen_ = true;
        facts_.leftMargin = left;
        facts_.rightMargin = right;
    }
}

void ParagraphAssembler::PutHdrFtrKind(std::uint16_t kind, std::uint16_t) {
    block_ = kind == SO_HDRFTR_FOOTER ? Block::Footer : Block::Header;
}

void ParagraphAssembler::Emit() {
    CloseTextRun();
    // The paragraph goes out in outgoing_, and the storage of the one sent
    // before (unless its sink kept it) takes the next one's runs: streaming
    // a paragraph allocates nothing but its runs' text.
    const bool spooled = !spool_.Empty();
    if (spooled) {
        for (const Run& r : current_.runs) spool_.Add(r);
        current_.runs.clear();
        spool_.Sync();
    }
    textBytes_ = 0;
    std::vector<Run> runs = std::move(current_.runs);
    Paragraph& p = outgoing_;
    p = current_;
    p.runs.swap(runs);
    current_.runs = std::move(runs);
    if (spacingFromText_ && sawCharacter_) p.lineSpacing = spacingAtCharacter_;
    inCommand_ = false;
    sawCharacter_ = false;
    switch (block_) {
    case Block::Body: ++facts_.paragraphs; break;
    case Block::Header: ++facts_.headerLines; break;
    case Block::Footer: ++facts_.footerLines; break;
    }
    if (spooled) {
        IncomingParagraph incoming(p, spool_);
        sink_.Put(block_, incoming);
        spool_.Clear();
        return;
    }
    IncomingParagraph incoming(p);
    sink_.Put(block_, incoming);
}

bool ParagraphAssembler::PutBreak(std::uint16_t code, std::uint16_t) {
    switch (code) {
    case SO_BREAK_PARAGRAPH:
        Emit();
        break;
    case SO_BREAK_DOCUMENT:
        Finish();
        break;
    case SO_BREAK_HDRFTR_BEGIN:
        if (HasRuns()) Emit();
        block_ = Block::Header;   // until the kind arrives
        break;
    case SO_BREAK_HDRFTR_END:
        if (HasRuns()) Emit();
        block_ = Block::Body;
        break;
    default:
        break;
    }
    return false;
}

void ParagraphAssembler::Finish() {
    if (HasRuns()) Emit();
    block_ = Block::Body;
}

// The module announces its one section; paragraphs do not depend on it.
void ParagraphAssembler::PutSectionKind(std::uint16_t) {}

void ParagraphAssembler::PutParaSpacing(std::uint16_t, std::int32_t lineSpacing, std::int32_t, std::int32_t) {
    CloseTextRun();   // a character after this one notes the spacing
    if (lineSpacing > 0) current_.lineSpacing = lineSpacing;
}

void DocumentBuilder::Put(Block block, IncomingParagraph& p) {
    switch (block) {
    case Block::Body: doc_.body.push_back(p.Take()); break;
    case Block::Header: doc_.header.push_back(p.Take()); break;
    case Block::Footer: doc_.footer.push_back(p.Take()); break;
    }
}

}  // namespace pfshost
