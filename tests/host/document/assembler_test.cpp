// The assembler turns callbacks into paragraphs: properties in force at the
// break that ends each paragraph, runs of text by attributes, header and
// footer blocks, page breaks, embedded-command text and typed spaces.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <sstream>

#include "host/document/assembler.h"

namespace {

using pfshost::ParagraphAssembler;

// Writes the attribute marks first, in the fixed order B, I, U, ^, _ and then the size, and after
// them the kind and text, so a bold run of size 20 reads B@20'x'. Size 24 gets no mark, which
// keeps ordinary text down to its quoted characters.
std::string Describe(const pfshost::Run& r) {
    std::string a;
    if (r.attrs.bold) a += "B";
    if (r.attrs.italic) a += "I";
    if (r.attrs.underline) a += "U";
    if (r.attrs.superscript) a += "^";
    if (r.attrs.subscript) a += "_";
    if (r.attrs.size != 24) a += "@" + std::to_string(r.attrs.size);
    switch (r.kind) {
    case pfshost::RunKind::Text: return a + "'" + r.text + "'";
    case pfshost::RunKind::Tab: return a + "Tab";
    // The marks gathered so far are dropped here, so a page break reads the same whatever
    // attributes it carries. A tab keeps them, as in ^Tab.
    case pfshost::RunKind::PageBreak: return "PageBreak";
    case pfshost::RunKind::Command: return a + "Cmd'" + r.text + "'";
    case pfshost::RunKind::TypedSpace: return a + "Spaces'" + r.text + "'";
    }
    // A kind without a case above ends up here. No expected string holds a question mark, so such
    // a run fails its test.
    return "?";
}

// Prints margins for every paragraph, but indents, line spacing and tab stops only where they
// differ from 0, 240 and none. An alignment that is neither Left nor Right shows as C.
std::string Describe(const pfshost::Paragraph& p) {
    std::ostringstream s;
    s << (p.align == pfshost::Align::Left ? "L" : p.align == pfshost::Align::Right ? "R" : "C");
    // One nonzero indent prints all three, in the order left, right, first line.
    if (p.leftIndent || p.firstLineIndent || p.rightIndent)
        s << " ind " << p.leftIndent << "/" << p.rightIndent << "/" << p.firstLineIndent;
    if (p.lineSpacing != 240) s << " sp " << p.lineSpacing;
    s << " m " << p.leftMargin << "-" << p.rightMargin;
    if (!p.tabs.empty()) {
        s << " tabs";
        for (const auto& t : p.tabs) s << " " << t.position << (t.kind == pfshost::TabKind::Decimal ? "d" : "");
    }
    s << ":";
    for (const auto& r : p.runs) s << " " << Describe(r);
    return s.str();
}

// Groups paragraphs by block, not by the order they arrived in: header, then body, then footer. An
// expected string therefore says nothing about when a footer was sent relative to the body.
std::string Describe(const pfshost::Document& d) {
    std::string out;
    for (const auto& p : d.header) out += "H[" + Describe(p) + "] ";
    for (const auto& p : d.body) out += "B[" + Describe(p) + "] ";
    for (const auto& p : d.footer) out += "F[" + Describe(p) + "] ";
    // Drops the space after the last bracket. The check is needed because pop_back on an empty
    // string is undefined, and a document without paragraphs gives one.
    if (!out.empty()) out.pop_back();
    return out;
}

// The cast goes through an unsigned byte because a plain char may be signed: 0x82 would otherwise
// be widened as a negative number and arrive as another code.
void Text(ParagraphAssembler& a, std::string_view s) {
    for (char c : s) a.PutChar(static_cast<std::uint8_t>(c));
}

// Sends the state that Describe prints most briefly: alignment 1 reads as L, and size 24 and
// spacing 240 are left out. A paragraph with nothing else set then reads "L m 1440-10080:" and its
// runs.
void Opening(ParagraphAssembler& a) {
    a.PutMargins(1440, 10080);
    a.PutParaIndents(0, 0, 0);
    a.PutParaAlign(1);
    a.PutCharSize(24);
    a.PutParaSpacing(1, 240, 0, 0);
}

struct Case {
    const char* what;
    std::function<void(ParagraphAssembler&)> events;
    const char* expected;
    // Cases that leave this out still check it: they expect no bad character at all.
    std::uint64_t bad = 0;
};

// Each case gets its own document, builder and assembler, so no property or open block carries
// over from the case before. The whole document is compared as one string, which also catches runs
// or paragraphs too many.
TEST(Assembler, BuildsParagraphsFromEvents) {
    const Case cases[] = {
        {"plain paragraph, properties at the break",
         [](ParagraphAssembler& a) {
             Opening(a);
             Text(a, "Hi there");
             // Sent after the text but before its break, and still applied to 'Hi there', which
             // reads ind 288/0/720.
             a.PutParaIndents(288, 0, 720);
             a.PutBreak(1, 0);
             // Comes after the break, so the finished paragraph keeps its indents and only 'Next'
             // goes back to none.
             a.PutParaIndents(0, 0, 0);
             Text(a, "Next");
             a.PutBreak(1, 0);
         },
         "B[L ind 288/0/720 m 1440-10080: 'Hi there'] B[L m 1440-10080: 'Next']"},
        {"attributes split runs; a plain character ends them",
         [](ParagraphAssembler& a) {
             Opening(a);
             Text(a, "a");
             // The first argument picks the attribute and the second turns it on or off. As the
             // expected string shows, 2 is bold, 3 italic, 4 underline, 10 subscript and 11
             // superscript.
             a.PutCharAttr(2, 1);
             Text(a, "b");
             a.PutCharAttr(4, 1);
             Text(a, "c");
             // Four changes in a row with no text between them must not leave empty runs: BU'c' is
             // followed directly by I^'d'.
             a.PutCharAttr(2, 0);
             a.PutCharAttr(4, 0);
             a.PutCharAttr(3, 1);
             a.PutCharAttr(11, 1);
             Text(a, "d");
             a.PutCharAttr(11, 0);
             a.PutCharAttr(10, 1);
             Text(a, "e");
             a.PutBreak(1, 0);
         },
         "B[L m 1440-10080: 'a' B'b' BU'c' I^'d' I_'e']"},
        {"header and footer blocks, with their alignment",
         [](ParagraphAssembler& a) {
             Opening(a);
             // Break 6 opens a header or footer block and break 7 closes it. The kind sent inside
             // decides which one it is: 1 gives the header, 2 the footer.
             a.PutBreak(6, 0);
             a.PutHdrFtrKind(1, 3);
             a.PutParaAlign(3);
             Text(a, "Top");
             a.PutBreak(1, 0);
             // The paragraph 'Top' was ended by the break above, so it keeps alignment 3, read as
             // C, when the alignment goes back to 1.
             a.PutParaAlign(1);
             a.PutBreak(7, 0);
             a.PutBreak(6, 0);
             a.PutHdrFtrKind(2, 3);
             a.PutParaAlign(2);
             Text(a, "Bottom");
             a.PutBreak(1, 0);
             a.PutBreak(7, 0);
             a.PutParaAlign(1);
             Text(a, "Body");
             a.PutBreak(1, 0);
         },
         "H[C m 1440-10080: 'Top'] B[L m 1440-10080: 'Body'] F[R m 1440-10080: 'Bottom']"},
        {"page break inside a paragraph, with the command echo",
         [](ParagraphAssembler& a) {
             Opening(a);
             Text(a, "x ");
             // A page break is a run inside the paragraph and does not end it: 'x ' before it and
             // ' y' after it stay in one paragraph.
             a.PutSpecial(4, 0);
             // Typed characters from one asterisk to the next are gathered into a single command
             // run. The ordinary characters after it start a text run again.
             for (char c : std::string_view("*NEW PAGE*")) a.PutTypedChar(static_cast<std::uint8_t>(c), 7);
             Text(a, " y");
             a.PutBreak(1, 0);
         },
         "B[L m 1440-10080: 'x ' PageBreak Cmd'*NEW PAGE*' ' y']"},
        {"typed spaces outside a command are a blank line's spaces",
         [](ParagraphAssembler& a) {
             Opening(a);
             // No asterisk has opened a command here, so both spaces join in one run of typed
             // spaces.
             a.PutTypedChar(0x20, 7);
             a.PutTypedChar(0x20, 7);
             a.PutBreak(1, 0);
         },
         "B[L m 1440-10080: Spaces'  ']"},
        {"a command running across a line end reads the line end as a space",
         [](ParagraphAssembler& a) {
             Opening(a);
             // An asterisk, P, a space, a carriage return, X and an asterisk. The carriage return
             // becomes a second space, hence the two spaces in '*P  X*'.
             for (std::uint16_t c : {0x2A, 0x50, 0x20, 0x0D, 0x58, 0x2A}) a.PutTypedChar(c, 7);
             // The second asterisk has closed the command, so this space is no longer part of it
             // and makes a run of its own.
             a.PutTypedChar(0x20, 7);
             a.PutBreak(1, 0);
         },
         "B[L m 1440-10080: Cmd'*P  X*' Spaces' ']"},
        {"tab character and tab stops in force",
         [](ParagraphAssembler& a) {
             Opening(a);
             a.StartTabs();
             // The last field reads back as the position. The first field gives the kind: 1 is
             // printed bare, as 2880, and the 4 of the next stop as decimal, 5760d.
             TabStopRec t{1, 0, 0, 0, 2880};
             a.PutTabStop(t);
             TabStopRec d{4, 0x2E, 0, 0, 5760};
             a.PutTabStop(d);
             a.EndTabs();
             Text(a, "a\tb");
             a.PutBreak(1, 0);
             // A start and end with no stop between them replaces the earlier stops with none, so
             // the paragraph 'c' shows no tabs.
             a.StartTabs();
             a.EndTabs();
             Text(a, "c");
             a.PutBreak(1, 0);
         },
         "B[L m 1440-10080 tabs 2880 5760d: 'a' Tab 'b'] B[L m 1440-10080: 'c']"},
        {"text that a header's or footer's start or end cuts off is a paragraph of its own",
         [](ParagraphAssembler& a) {
             Opening(a);
             Text(a, "Tail");
             // 'Tail' has had no break of its own. Opening the block has to finish it as a body
             // paragraph, or it would run into the header's text.
             a.PutBreak(6, 0);
             a.PutHdrFtrKind(1, 3);
             Text(a, "Top");
             // The same at the other end: 'Top' is finished by the close of the block and stays in
             // the header, apart from 'Body'.
             a.PutBreak(7, 0);
             Text(a, "Body");
             a.PutBreak(1, 0);
         },
         "H[L m 1440-10080: 'Top'] B[L m 1440-10080: 'Tail'] B[L m 1440-10080: 'Body']"},
        {"text before the end of the document is kept",
         [](ParagraphAssembler& a) {
             Opening(a);
             Text(a, "One");
             a.PutBreak(1, 0);
             Text(a, "Two");
             // Break 2 ends the document and finishes 'Two', which no break 1 has ended.
             a.PutBreak(2, 0);
         },
         "B[L m 1440-10080: 'One'] B[L m 1440-10080: 'Two']"},
        {"an empty line is an empty paragraph; nothing after the last break is none",
         [](ParagraphAssembler& a) {
             Opening(a);
             // A break with no text before it still makes a paragraph, one without runs. The end
             // of the document right after it adds no second one, and neither does Finish.
             a.PutBreak(1, 0);
             a.PutBreak(2, 0);
         },
         "B[L m 1440-10080:]"},
        {"spacing, size and margins as last sent",
         [](ParagraphAssembler& a) {
             Opening(a);
             a.PutParaSpacing(1, 480, 0, 0);
             a.PutCharSize(20);
             a.PutMargins(720, 8640);
             Text(a, "z");
             a.PutBreak(1, 0);
         },
         "B[L sp 480 m 720-8640: @20'z']"},
        {"characters past the end of a damaged file are left out and counted",
         [](ParagraphAssembler& a) {
             Opening(a);
             Text(a, "ok");
             // 0xFFFF is dropped on both paths, as an ordinary and as a typed character, and each
             // is counted, which gives the 2 expected below.
             a.PutChar(0xFFFF);
             a.PutTypedChar(0xFFFF, 7);
             a.PutBreak(2, 0);
         },
         "B[L m 1440-10080: 'ok']", 2},
        {"code page characters become UTF-8",
         [](ParagraphAssembler& a) {
             Opening(a);
             // In code page 437, 0x82 is an e with acute accent and 0xF8 the degree sign. Both
             // become two bytes of UTF-8, while the codes below 0x80 stay as they are.
             for (std::uint16_t c : {0x63, 0x61, 0x66, 0x82, 0x20, 0xF8}) a.PutChar(c);
             a.PutBreak(1, 0);
         },
         "B[L m 1440-10080: 'caf\u00E9 \u00B0']"},
    };
    pfshost::CodePage cp;
    std::string error;
    ASSERT_TRUE(cp.Open("CP437", error));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pfshost::Document doc;
        pfshost::DocumentBuilder builder(doc);
        pfshost::ParagraphAssembler a(cp, builder, doc.facts);
        c.events(a);
        // Called even where the events already sent break 2. The expected strings show that it
        // then adds nothing.
        a.Finish();
        EXPECT_EQ(Describe(doc), c.expected);
        EXPECT_EQ(a.badCharacters(), c.bad);
    }
}

// A sink that reads no attributes (plain text's) gets text joined across
// them, and what each paragraph uses of them apart; one that reads them
// gets what its runs show.
class UseSink final : public pfshost::ParagraphSink {
public:
    explicit UseSink(bool readsAttributes) : readsAttributes_(readsAttributes) {}
    // Writes one bracket for each paragraph: what it uses, a colon, then its runs. Runs are asked
    // for twice, once to work out their use and once to list them, since a reader moves forward as
    // it is read.
    void Put(pfshost::Block, pfshost::IncomingParagraph& p) override {
        out += "[" + Named(p.Use());
        const pfshost::RunsUse fromRuns = pfshost::RunsUse::Of(p.Runs());
        // Compared only when attributes are read, because joined runs no longer show which text
        // was bold or raised. No expected string holds "runs say", so a difference between the two
        // fails the test.
        if (readsAttributes_ && Named(fromRuns) != Named(p.Use())) out += " runs say " + Named(fromRuns);
        out += ":";
        pfshost::RunReader runs = p.Runs();
        while (const pfshost::Run* r = runs.Next()) {
            out += " ";
            out += readsAttributes_ ? ::Describe(*r) : Unattributed(*r);
        }
        out += "] ";
    }
    bool ReadsAttributes() const override { return readsAttributes_; }
    std::string out;

private:
    // Names the features in one fixed order with a space between them, so the string does not
    // depend on which was met first. With none in use it says plain.
    static std::string Named(const pfshost::RunsUse& u) {
        std::string s;
        for (const auto& [on, name] : std::initializer_list<std::pair<bool, const char*>>{
                 {u.pageBreaks, "breaks"}, {u.tabs, "tabs"}, {u.commands, "commands"}, {u.bold, "bold"},
                 {u.italic, "italic"}, {u.underline, "underline"}, {u.superscript, "sup"}, {u.subscript, "sub"},
                 {u.fontSize, "size"}})
            if (on) s += s.empty() ? name : std::string(" ") + name;
        return s.empty() ? "plain" : s;
    }
    // A joined run's attributes are those of none of its text in
    // particular: only its kind and text are shown.
    static std::string Unattributed(pfshost::Run r) {
        // The run was taken by value, so only this copy is cleared. The cleared size has to be 24,
        // or Describe would add a size mark to each joined run.
        r.attrs = pfshost::Attributes{};
        return ::Describe(r);
    }
    bool readsAttributes_;
};

// Runs the same events through a sink of each kind. Both must report the same use for a paragraph,
// while only the one that reads attributes sees the text split by them.
TEST(Assembler, JoinsTextAcrossAttributesForASinkThatReadsNone) {
    struct JoinCase {
        const char* what;
        std::function<void(ParagraphAssembler&)> events;
        const char* joined;
        const char* read;
    };
    const JoinCase cases[] = {
        {"bold and italic words in plain text",
         [](ParagraphAssembler& a) {
             Text(a, "a ");
             a.PutCharAttr(2, 1);
             Text(a, "b");
             a.PutCharAttr(2, 0);
             Text(a, " ");
             a.PutCharAttr(3, 1);
             Text(a, "c");
             a.PutBreak(1, 0);
         },
         "[bold italic: 'a b c'] ", "[bold italic: 'a ' B'b' ' ' I'c'] "},
        {"an attribute or size with no text under it is not used",
         [](ParagraphAssembler& a) {
             Text(a, "x");
             // Underline and size 20 are both taken back before the next character. Even the sink
             // that reads attributes gets a single 'xy', and the paragraph counts as plain.
             a.PutCharAttr(4, 1);
             a.PutCharSize(20);
             a.PutCharSize(24);
             a.PutCharAttr(4, 0);
             Text(a, "y");
             a.PutBreak(1, 0);
             // Sent after the break, so the size counts for 'z' alone and not for the paragraph
             // just ended.
             a.PutCharSize(20);
             Text(a, "z");
             a.PutBreak(1, 0);
         },
         "[plain: 'xy'] [size: 'z'] ", "[plain: 'xy'] [size: @20'z'] "},
        {"tabs, command text and page breaks still part runs",
         [](ParagraphAssembler& a) {
             // Superscript covers the 1 and the tab, and subscript only the command. Both must be
             // reported although the text after the page break has neither.
             a.PutCharAttr(11, 1);
             Text(a, "1\t");
             a.PutCharAttr(11, 0);
             a.PutCharAttr(10, 1);
             for (char c : std::string_view("*P*")) a.PutTypedChar(static_cast<std::uint8_t>(c), 7);
             a.PutCharAttr(10, 0);
             a.PutSpecial(4, 0);
             Text(a, "2");
             a.PutBreak(1, 0);
         },
         "[breaks tabs commands sup sub: '1' Tab Cmd'*P*' PageBreak '2'] ",
         "[breaks tabs commands sup sub: ^'1' ^Tab _Cmd'*P*' PageBreak '2'] "},
        {"the attributes of text a page break or a tab ends",
         [](ParagraphAssembler& a) {
             // The use belongs to the whole paragraph: bold stays reported although its last text,
             // 'p', is plain.
             a.PutCharAttr(2, 1);
             Text(a, "b\t");
             a.PutCharAttr(2, 0);
             Text(a, "p");
             a.PutBreak(1, 0);
         },
         "[tabs bold: 'b' Tab 'p'] ", "[tabs bold: B'b' BTab 'p'] "},
    };
    pfshost::CodePage cp;
    std::string error;
    ASSERT_TRUE(cp.Open("CP437", error));
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool reads : {false, true}) {
            pfshost::DocumentFacts facts;
            UseSink sink(reads);
            pfshost::ParagraphAssembler a(cp, sink, facts);
            c.events(a);
            a.Finish();
            EXPECT_EQ(sink.out, reads ? c.read : c.joined);
        }
    }
}

// The switch decides which moment gives a paragraph its line spacing. With false it is the break,
// so 'dbl' takes 240; with true it is the last character, so it takes 480. The empty second
// paragraph has no character and reads 240 both ways.
TEST(Assembler, SpacingAtTheBreakOrAtTheLastCharacter) {
    pfshost::CodePage cp;
    std::string error;
    ASSERT_TRUE(cp.Open("CP437", error));
    // A double-spaced line whose closing byte announces single spacing for
    // the next line, as Professional Write sends it.
    auto events = [](ParagraphAssembler& a) {
        Opening(a);
        a.PutParaSpacing(1, 480, 0, 0);
        Text(a, "dbl");
        a.PutParaSpacing(1, 240, 0, 0);
        a.PutBreak(1, 0);
        a.PutBreak(1, 0);
    };
    const std::pair<bool, const char*> cases[] = {
        {false, "B[L m 1440-10080: 'dbl'] B[L m 1440-10080:]"},
        {true, "B[L sp 480 m 1440-10080: 'dbl'] B[L m 1440-10080:]"},
    };
    for (const auto& [fromText, expected] : cases) {
        SCOPED_TRACE(fromText);
        pfshost::Document doc;
        pfshost::DocumentBuilder builder(doc);
        pfshost::ParagraphAssembler a(cp, builder, doc.facts);
        // Set before the first event, so that it already holds for the first paragraph.
        a.SetSpacingFromText(fromText);
        events(a);
        EXPECT_EQ(Describe(doc), expected);
    }
}

TEST(Assembler, CountsWhatItSaw) {
    pfshost::CodePage cp;
    std::string error;
    ASSERT_TRUE(cp.Open("CP437", error));
    pfshost::Document doc;
    pfshost::DocumentBuilder builder(doc);
    pfshost::ParagraphAssembler a(cp, builder, doc.facts);
    Opening(a);
    a.PutBreak(6, 0);
    a.PutHdrFtrKind(1, 3);
    Text(a, "h");
    a.PutBreak(1, 0);
    a.PutBreak(7, 0);
    Text(a, "ab");
    a.PutSpecial(4, 0);
    a.PutBreak(1, 0);
    // Follows a finished paragraph directly, so it adds none and the count of body paragraphs
    // stays at 1.
    a.PutBreak(2, 0);
    a.Finish();
    builder.End(doc.facts);
    EXPECT_EQ(doc.facts.headerLines, 1u);
    EXPECT_EQ(doc.facts.paragraphs, 1u);
    // Header text counts too: 'h' and 'ab' make 3. The page break is counted apart from the
    // characters.
    EXPECT_EQ(doc.facts.characters, 3u);
    EXPECT_EQ(doc.facts.pageBreaks, 1u);
    EXPECT_EQ(doc.facts.leftMargin, 1440);
    EXPECT_EQ(doc.facts.rightMargin, 10080);
}

}  // namespace
