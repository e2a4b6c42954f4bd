// Turning the event stream into paragraphs of the document model, one at a
// time, for writers that stream (text, Markdown, HTML) and for the model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/vocabulary/charset.h"
#include "pfshost/document.h"
#include "host/driver/events.h"
#include "host/document/incoming_paragraph.h"
#include "host/document/run_spool.h"

namespace pfshost {

class ParagraphSink {
public:
    virtual ~ParagraphSink() = default;
    // Before the first paragraph: what is known before reading (name, kind).
    virtual void Begin(const DocumentFacts& /*facts*/) {}
    // Every paragraph, in the order the module sends them (the header and
    // footer lines come before the body).  The sink may keep or take it.
    virtual void Put(Block block, IncomingParagraph& paragraph) = 0;
    // A whole paragraph, as the document model holds it.
    void Put(Block block, Paragraph&& paragraph) {
        IncomingParagraph whole(paragraph);
        Put(block, whole);
    }
    // A sink that reads runs in order takes paragraphs of any length: one
    // whose runs outgrow kSpoolAt in memory comes with its runs in a spool.
    // The others get every paragraph's runs in memory.
    virtual bool TakesSpooled() const { return false; }
    // A sink that reads no attributes of text (plain text) may get text of
    // other attributes joined to a run: every attribute change then costs
    // no run.  What a paragraph uses of them is noted apart, for what a
    // format loses (IncomingParagraph::Use).
    virtual bool ReadsAttributes() const { return true; }
    // A sink that needs only the body's counts and paragraph properties
    // (a summary's) gets body paragraphs without their text, so that
    // memory stays bounded whatever the body holds; header and footer
    // lines come whole.
    virtual bool BodyCountsOnly() const { return false; }
    // After a reading, before End: the sink wrote nothing and asks for the
    // document once more, with Begin's facts complete (a writer that holds
    // its output back until the end found it could not hold it all).
    virtual bool WantsSecondReading() const { return false; }
    // A paragraph's runs are about to go to a spool (a temporary file): a
    // sink that holds output in temporary files of its own gives up their
    // room here (and asks for a second reading), so that the spool has the
    // room it had without them.
    virtual void Spooling() {}
    // After the last paragraph: the complete facts (counts, truncation).
    virtual void End(const DocumentFacts& /*facts*/) {}
};

class ParagraphAssembler final : public EventSink {
public:
    ParagraphAssembler(const CodePage& codePage, ParagraphSink& sink, DocumentFacts& facts);

    // Which line spacing a paragraph takes.  Most kinds send a line's
    // spacing at its end, before the break, so the spacing in force at the
    // break counts.  Professional Write (1 and 2) sends it when a
    // line opens, and the byte that closes a paragraph's last line already
    // announces the next line's spacing: there the spacing in force at the
    // paragraph's last character counts.
    void SetSpacingFromText(bool fromText) { spacingFromText_ = fromText; }

    // For a sink that only counts (the trace's): paragraphs keep no text,
    // so that memory stays bounded whatever a paragraph holds.
    void SetCountOnly(bool countOnly) { countOnly_ = countOnly; }

    // Sends the paragraph still open (text after the last paragraph break,
    // before the end of the document); called once the stream has ended.
    void Finish();
    // Characters the module sent that are no byte (0xFFFF past the end of
    // a damaged file).
    std::uint64_t badCharacters() const { return badCharacters_; }

    PFSHOST_EVENT_OVERRIDES
    CharacterRun* Characters() override { return &run_; }

private:
    void Append(RunKind kind, std::string_view text);
    void PutOtherChar(std::uint16_t ch);   // what PutChar does not do at once
    // The text run_ gathered goes into the runs, as text of the attributes
    // in force: before anything else changes the runs or what a character
    // notes (attributes, line spacing).
    void TakeGathered() {
        if (!run_.Empty()) TakeGatheredText();
    }
    void TakeGatheredText();
    // Where runs join attributes: notes the attributes in force as used by
    // the text gathered since the last note, before they change.
    void NoteGathered();
    // Whether text of kind joins the last run.
    bool JoinsLast(RunKind kind) const;
    // A run of kind, of text, in the attributes in force.
    void NewRun(RunKind kind, std::string_view text);
    // What a character notes of the paragraph: that it has one, and the line
    // spacing in force.
    void NoteCharacter() {
        sawCharacter_ = true;
        spacingAtCharacter_ = current_.lineSpacing;
    }
    void Emit();
    bool HasRuns() const { return !current_.runs.empty() || !spool_.Empty() || !run_.Empty(); }
    // Whether the runs being made keep no text (SetCountOnly, BodyCountsOnly).
    bool Counting() const { return countOnly_ || (bodyCountsOnly_ && block_ == Block::Body); }
    // Moves the runs so far into the spool once they outgrow kSpoolAt in
    // memory (their text and the runs themselves).
    void SpoolIfLarge() {
        // Many short runs (an attribute change at every character) take
        // more memory than their text: the runs count too.
        if (textBytes_ + current_.runs.size() * sizeof(Run) >= kSpoolAt) Spool();
    }
    void Spool();

    const CodePage& codePage_;
    ParagraphSink& sink_;
    DocumentFacts& facts_;
    Attributes attrs_;
    Paragraph current_;          // properties in force and the runs so far
    Paragraph outgoing_;         // the paragraph last handed to the sink
    std::vector<TabStop> pendingTabs_;
    Block block_ = Block::Body;
    bool inCommand_ = false;
    // Text characters gathered in the attributes and line spacing in
    // force, not yet in the runs (TakeGathered).  The UTF-8 it holds for
    // the tab, and for a character of more than 4 bytes, is none: those
    // take the ordinary way.
    CharacterRun run_;
    std::uint64_t takenCounted_ = 0;   // of run_'s characters, those in facts_
    std::uint64_t takenNoted_ = 0;     // of run_'s characters, those in use_
    RunsUse use_;                      // of current_'s runs
    bool joinsAttributes_ = false;     // the sink reads no attributes
    bool spacingFromText_ = false;
    bool countOnly_ = false;
    bool bodyCountsOnly_ = false;   // the sink's BodyCountsOnly
    bool sawCharacter_ = false;
    std::int32_t spacingAtCharacter_ = kSingleSpacing;
    bool marginsSeen_ = false;
    std::uint64_t badCharacters_ = 0;
    RunSpool spool_;             // the runs before current_'s of a long paragraph
    std::size_t textBytes_ = 0;  // of current_'s runs
};

// A ParagraphSink that keeps everything: the whole document model.
class DocumentBuilder final : public ParagraphSink {
public:
    explicit DocumentBuilder(Document& doc) : doc_(doc) {}
    void Put(Block block, IncomingParagraph& p) override;
    void End(const DocumentFacts& facts) override { doc_.facts = facts; }

private:
    Document& doc_;
};

}  // namespace pfshost
