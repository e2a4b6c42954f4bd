#include "host/document/assembler.h"

namespace pfshost {

namespace {

constexpr std::uint16_t kTab = 0x09;
constexpr std::uint16_t kStar = 0x2A;
constexpr std::uint16_t kSpace = 0x20;

}  // namespace

ParagraphAssembler::ParagraphAssembler(const CodePage& codePage, ParagraphSink& sink, DocumentFacts& facts)
    : codePage_(codePage),
      sink_(sink),
      facts_(facts),
      joinsAttributes_(!sink.ReadsAttributes()),
      bodyCountsOnly_(sink.BodyCountsOnly()) {
    for (std::uint16_t b = 0; b <= 0xFF; ++b)
        if (b != kTab) run_.SetGlyph(static_cast<std::uint8_t>(b), codePage_.Utf8(b));
}

bool ParagraphAssembler::JoinsLast(RunKind kind) const {
    const auto& runs = current_.runs;
    if (runs.empty() || kind == RunKind::Tab || kind == RunKind::PageBreak) return false;
    const Run& last = runs.back();
    return last.kind == kind && (joinsAttributes_ || last.attrs == attrs_);
}

void ParagraphAssembler::NewRun(RunKind kind, std::string_view text) {
    Run& run = current_.runs.emplace_back();
    run.kind = kind;
    run.text.assign(text);
    run.attrs = attrs_;
}

void ParagraphAssembler::NoteGathered() {
    if (run_.Taken() == takenNoted_) return;
    takenNoted_ = run_.Taken();
    use_.AddAttributes(attrs_);
}

void ParagraphAssembler::TakeGatheredText() {
    const std::string_view text = run_.Text();
    NoteCharacter();
    NoteGathered();
    facts_.characters += run_.Taken() - takenCounted_;
    takenCounted_ = run_.Taken();
    textBytes_ += text.size();
    auto& runs = current_.runs;
    if (Counting()) {
        // One empty run says the paragraph holds something.
        if (runs.empty()) NewRun(RunKind::Text, {});
        run_.Clear();
        return;
    }
    if (JoinsLast(RunKind::Text)) runs.back().text += text;
    else NewRun(RunKind::Text, text);
    run_.Clear();
    SpoolIfLarge();
}

void ParagraphAssembler::Spool() {
    if (!sink_.TakesSpooled()) return;
    if (spool_.Empty()) sink_.Spooling();
    for (const Run& r : current_.runs) spool_.Add(r);
    current_.runs.clear();
    textBytes_ = 0;
}

void ParagraphAssembler::Append(RunKind kind, std::string_view text) {
    TakeGathered();
    if (kind != RunKind::PageBreak) NoteCharacter();
    use_.Add(kind, attrs_);
    auto& runs = current_.runs;
    if (Counting()) {
        // One empty run says the paragraph holds something.
        if (runs.empty()) NewRun(kind, {});
        return;
    }
    if (JoinsLast(kind)) runs.back().text += text;
    else NewRun(kind, text);
    textBytes_ += text.size();
    SpoolIfLarge();
}

void ParagraphAssembler::PutChar(std::uint16_t ch) {
    // Characters are gathered in run_ at the cost of a copy (the stream
    // gives them to it at once).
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
    if (joinsAttributes_) NoteGathered();
    else TakeGathered();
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
    if (joinsAttributes_) NoteGathered();
    else TakeGathered();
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
    TakeGathered();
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
    const RunsUse use = use_;
    use_ = RunsUse{};
    IncomingParagraph incoming(p, spooled ? &spool_ : nullptr, use);
    sink_.Put(block_, incoming);
    if (spooled) spool_.Clear();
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
    TakeGathered();   // the characters gathered note the spacing they came in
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
