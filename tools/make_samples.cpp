// Writes the sample documents of samples/: one small, realistic document of
// each of the seven kinds, built with the test document builder.
//
//   make_samples OUTDIR
//
// Texts are written in a small markup: **bold**, __underline__, //italic//,
// ^^superscript^^, ,,subscript,, and \t for a tab character.  Each variant
// lays its lines out the way its reader rebuilds paragraphs: the lookahead
// formats wrap so that the next word would not have fitted, the others mark
// each line's end themselves.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/docbuilder.h"

namespace {

using pfstest::Bytes;

// Put copies these bits unchanged into the attribute byte for Write and Types45, so their values
// are part of the output. Ibm keeps only the low four, and FirstChoice moves kSuper and kSub into
// a byte of their own.
constexpr std::uint8_t kUnderline = 0x01, kBold = 0x02, kItalic = 0x04, kSuper = 0x08, kSub = 0x10;
// Wrap must break at the width the margins give. A lookahead reader takes a line that still had
// room for the next word as the end of a paragraph, so a smaller value here would split wrapped
// paragraphs apart.
constexpr int kWidth = 60;   // columns between the default margins 10 and 70

// One output column: Parse has already removed the markup, so the size of a vector of these is a
// width that Wrap can compare with kWidth.
struct Char {
    std::uint8_t ch;
    std::uint8_t attr;
};

// The sample bodies fill these fields by position, so their order matters. Leads of 5, 0 indent
// the first line only, while 5, 5 sets the whole paragraph in as a block.
struct Para {
    std::string text;       // in the markup above; "" is an empty line
    // Counts towards kWidth: a lead of 5 leaves 55 columns for text on that line.
    int firstLead = 0;      // leading spaces of the first line
    int lead = 0;           // leading spaces of the later lines
    // Read by Types45Body and FirstChoice2Body alone; in a paragraph given to WriteBody or
    // FirstChoice3Body it has no effect.
    bool doubleSpaced = false;
};

// Turns marked-up text into characters that each carry the attributes in force at that point.
// Attributes start at zero on each call, so a marker left open reaches to the end of its paragraph
// and not into the next.
std::vector<Char> Parse(std::string_view text) {
    std::vector<Char> out;
    std::uint8_t attr = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // At the last character this view is one byte long and matches no marker. Single marker
        // characters are therefore plain text, which is how "*NEW PAGE*" keeps its asterisks.
        const std::string_view two = text.substr(i, 2);
        std::uint8_t toggle = 0;
        if (two == "**") toggle = kBold;
        else if (two == "__") toggle = kUnderline;
        else if (two == "//") toggle = kItalic;
        else if (two == "^^") toggle = kSuper;
        else if (two == ",,") toggle = kSub;
        if (toggle) {
            // The same marker switches an attribute on and off, and each bit flips independently,
            // so markers may overlap without nesting. "**B**" yields one character, B with
            // attribute 0x02.
            attr ^= toggle;
            // Together with the loop's own increment this steps over both marker characters.
            ++i;
            continue;
        }
        out.push_back(Char{static_cast<std::uint8_t>(text[i]), attr});
    }
    return out;
}

// Lines of a paragraph: greedy wrapping at kWidth columns; every line but
// the last keeps the space after its last word.
std::vector<std::vector<Char>> Wrap(const Para& p) {
    // Wrapping works on parsed characters, so markers take up no columns. A tab counts as one
    // column and does not end a word; only a space does.
    const std::vector<Char> chars = Parse(p.text);
    std::vector<std::vector<Char>> words;   // each word with the space after it
    std::vector<Char> word;
    for (const Char& c : chars) {
        word.push_back(c);
        if (c.ch == ' ') {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    std::vector<std::vector<Char>> lines;
    std::vector<Char> line;
    int lead = p.firstLead;
    for (const auto& w : words) {
        // The space after a word may hang past the right edge, so it is left out of the width
        // test.
        int visible = static_cast<int>(w.size()) - (w.back().ch == ' ' ? 1 : 0);
        // With a lead of 5 and 50 characters already on the line, a five-letter word makes exactly
        // 60 and stays, while a six-letter word wraps. The test for an empty line lets a word
        // wider than the line stand alone instead of producing an empty line before it.
        if (!line.empty() && lead + static_cast<int>(line.size()) + visible > kWidth) {
            lines.push_back(line);
            line.clear();
            // Only the first line uses firstLead; from the first break on, widths are measured
            // with the lead of the later lines, matching what the body writers pass to PutLine.
            lead = p.lead;
        }
        line.insert(line.end(), w.begin(), w.end());
    }
    // Done even when there were no words: an empty text yields one empty line, and that is what
    // makes {""} appear as a blank line in the document.
    lines.push_back(line);
    if (!lines.empty() && !lines.back().empty() && lines.back().back().ch == ' ') lines.back().pop_back();
    return lines;
}

enum class Encoding { Write, Ibm, Types45, FirstChoice };

// Appends one character in the chosen encoding, as one to three bytes. The caller must choose the
// encoding that belongs to the document type being built, since nothing here checks it.
void Put(Bytes& out, Encoding enc, Char c) {
    // A tab is written bare in all encodings, so attributes around it are dropped.
    if (c.ch == '\t') {
        out.push_back(0x09);
        return;
    }
    const bool upper = c.ch >= 0x80;
    // Outside Ibm a set top bit means that an attribute byte follows. A character at 0x80 or above
    // therefore needs the longer form even when it has no attributes.
    if (c.attr == 0 && (!upper || enc == Encoding::Ibm)) {
        out.push_back(c.ch);
        return;
    }
    switch (enc) {
    case Encoding::Write:
        // A bold A, 0x41 with attribute 0x02, becomes 0xC1 0x02.
        out.push_back(static_cast<std::uint8_t>(c.ch | 0x80));
        out.push_back(c.attr);
        break;
    case Encoding::Types45:
        // Bit 6 of the attribute byte keeps the character's own bit 7.
        out.push_back(static_cast<std::uint8_t>(c.ch | 0x80));
        // A plain 0x82 is written as 0x82 0x40, while an attributed 0x02 would be 0x82 followed by
        // a byte without bit 6.
        out.push_back(static_cast<std::uint8_t>(c.attr | (upper ? 0x40 : 0)));
        break;
    case Encoding::Ibm: {
        if (c.ch == ' ') {   // an attributed space cannot be written; a plain one serves
            out.push_back(' ');
            break;
        }
        // The first byte has room for six bits of the character, so the selector tells which block
        // of 64 it came from. A bold B, 0x42, becomes 0xC2 0x12. The attribute is masked to four
        // bits because kSub, 0x10, would otherwise read as a selector.
        const std::uint8_t selector = c.ch >= 0x80 ? 0x20 : (c.ch >= 0x40 ? 0x10 : 0x00);
        out.push_back(static_cast<std::uint8_t>(0xC0 | (c.ch & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(selector | (c.attr & 0x0F)));
        break;
    }
    case Encoding::FirstChoice: {
        // Underline, bold and italic keep their places; superscript and subscript go to a third
        // byte, announced by 0x40 in the second. A bold superscript 1, 0x31, becomes 0xB1 0x42
        // 0x04.
        std::uint8_t a = c.attr & 0x07;
        std::uint8_t s = 0;
        if (c.attr & kSub) s |= 0x02;
        if (c.attr & kSuper) s |= 0x04;
        if (upper) a |= 0x08;
        if (s) a |= 0x40;
        out.push_back(static_cast<std::uint8_t>(c.ch | 0x80));
        out.push_back(a);
        if (s) out.push_back(s);
        break;
    }
    }
}

void PutLine(Bytes& out, Encoding enc, int lead, const std::vector<Char>& line) {
    // The lead is written as plain spaces without attributes. It must not be negative, as the cast
    // would turn it into an enormous count.
    out.insert(out.end(), static_cast<std::size_t>(lead), ' ');
    for (const Char& c : line) Put(out, enc, c);
}

// DocTypes 1 to 3: lines end with 0x0D; the first 0x0D is swallowed.
Bytes WriteBody(Encoding enc, const std::vector<Para>& paras) {
    Bytes out{0x0D};
    for (const Para& p : paras) {
        const auto lines = Wrap(p);
        for (std::size_t n = 0; n < lines.size(); ++n) {
            // Wrapped lines and paragraph ends get the same 0x0D, so the reader has only the line
            // lengths to go by. "Ms. Ellen Johnson" is 17 columns wide and "Purchasing" would have
            // fitted after it, which marks a paragraph end.
            PutLine(out, enc, n == 0 ? p.firstLead : p.lead, lines[n]);
            out.push_back(0x0D);
        }
    }
    out.push_back(0x0E);
    return out;
}

// DocTypes 4 and 5: a control byte opens each line; 0x01 (0x03 double
// spaced) opens the last line of a paragraph, 0x00 the others.
Bytes Types45Body(const std::vector<Para>& paras) {
    Bytes out;
    for (const Para& p : paras) {
        const auto lines = Wrap(p);
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const bool last = n + 1 == lines.size();
            // A one-line or empty paragraph consists of its last line, so it gets 0x01 or 0x03
            // directly. Double spacing shows only in this final byte; the earlier lines carry 0x00
            // either way.
            out.push_back(last ? (p.doubleSpaced ? 0x03 : 0x01) : 0x00);
            auto line = lines[n];
            if (!line.empty() && line.back().ch == ' ') line.pop_back();   // the reader adds the joining space
            PutLine(out, Encoding::Types45, n == 0 ? p.firstLead : p.lead, line);
        }
    }
    // Lines here are opened and not closed, so the final 0x0E is given a control byte of its own.
    out.push_back(0x01);
    out.push_back(0x0E);
    return out;
}

// First Choice 2.0: lines end with 0x0C, or 0x0D when double spaced.
Bytes FirstChoice2Body(const std::vector<Para>& paras) {
    Bytes out;
    for (const Para& p : paras) {
        const auto lines = Wrap(p);
        for (std::size_t n = 0; n < lines.size(); ++n) {
            PutLine(out, Encoding::FirstChoice, n == 0 ? p.firstLead : p.lead, lines[n]);
            // Each line of the paragraph carries its spacing, unlike in Types45Body, but nothing
            // tells a wrapped line from a last one. This layout too depends on Wrap filling its
            // lines.
            out.push_back(p.doubleSpaced ? 0x0D : 0x0C);
        }
    }
    out.push_back(0x0E);
    return out;
}

// First Choice 3.0: a record per line (lead byte 0x50 and one continuation
// byte, 0x01 on the last line of a paragraph); a ruler line first; a
// page-break line where pageBreakBefore names the paragraph.
Bytes FirstChoice3Body(const std::vector<Para>& paras, const std::string& ruler, std::size_t pageBreakBefore) {
    Bytes out;
    // The ruler line: lead byte, three bytes not interpreted, the markers.
    for (std::uint8_t b : {0x0C, 0x00, 0x00, 0x00}) out.push_back(b);
    // The ruler is copied column for column, so the position of a marker in the string is its
    // column.
    for (char c : ruler) out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0x0D);
    for (std::size_t i = 0; i < paras.size(); ++i) {
        // The index counts from zero and includes empty paragraphs. A value of paras.size() or
        // more writes no page break.
        if (i == pageBreakBefore) {
            for (std::uint8_t b : {0x08, 0x2D, 0x2D, 0x2D, 0x0D}) out.push_back(b);   // a page-break line
        }
        const Para& p = paras[i];
        const auto lines = Wrap(p);
        for (std::size_t n = 0; n < lines.size(); ++n) {
            out.push_back(0x50);
            // The continuation byte settles where paragraphs end, so line lengths carry no meaning
            // in this format.
            out.push_back(n + 1 == lines.size() ? 0x01 : 0x00);
            PutLine(out, Encoding::FirstChoice, n == 0 ? p.firstLead : p.lead, lines[n]);
            out.push_back(0x0D);
        }
    }
    out.push_back(0x0E);
    return out;
}

// Builds tab slots as pairs of a kind, 15 for ordinary and 16 for decimal, and a column. Nothing
// is sorted: ordinary stops come first, so the slots ascend only if the decimal columns lie to
// their right.
std::vector<std::pair<std::uint8_t, std::uint16_t>> Tabs(std::initializer_list<int> ordinary,
                                                         std::initializer_list<int> decimal) {
    std::vector<std::pair<std::uint8_t, std::uint16_t>> slots;
    for (int c : ordinary) slots.emplace_back(15, static_cast<std::uint16_t>(c));
    for (int c : decimal) slots.emplace_back(16, static_cast<std::uint16_t>(c));
    return slots;
}

Bytes LetterWriteA() {
    pfstest::WriteDoc d;
    d.docType = 1;
    d.tabSlots = Tabs({45}, {});
    d.hfText = {"Harbor Office Supply Company", "14 Wharf Street, Portland, Maine", "", "Page 1"};
    const std::vector<Para> body = {
        {"March 12, 1988"},
        {""},
        {"Ms. Ellen Johnson"},
        {"Purchasing Department"},
        {"Bayside Hospital"},
        {"220 Ocean Avenue"},
        {"Portland, ME 04101"},
        {""},
        {"Dear Ms. Johnson:"},
        {""},
        {"Thank you for your order of February 28. We are pleased to confirm that the filing cabinets "
         "and the **twelve desk lamps** will be shipped on __Monday, March 21__, by our own truck, so "
         "that no freight charge will be added to your invoice.", 5, 0},
        {""},
        {"As you asked, the shipment will be delivered to the loading dock behind the east wing. Our "
         "driver will need someone to sign the delivery slip:", 5, 0},
        {""},
        {"//Please have the receiving clerk count the cartons before signing, since claims for missing "
         "items must be made on the day of delivery.//", 5, 5},
        {""},
        {"If the date does not suit you, call me at 555-0142 and we will gladly arrange another."},
        {""},
        {"\tSincerely,"},
        {""},
        {"\tRobert Lane"},
        {"\tSales Manager"},
        {""},
        {"*NEW PAGE*"},
        {"P.S. Our spring catalog is enclosed. Prices in it hold until **June 30**."},
    };
    d.body = WriteBody(Encoding::Write, body);
    return d.Build();
}

Bytes MemoWriteB() {
    pfstest::WriteDoc d;
    d.docType = 2;
    // The supply rows rely on all three stops: the first tab leads to the item name at 20, and the
    // next two pass 40 to reach the decimal stop at 55, where the amounts line up.
    d.tabSlots = Tabs({20, 40}, {55});
    d.hfText = {"MEMORANDUM", "", "Internal use only", ""};
    d.headerAlignWord = 0;   // centre
    d.footerAlignWord = 2;   // right
    const std::vector<Para> body = {
        {"TO:\tAll department heads"},
        {"FROM:\tMargaret Chu, Office Manager"},
        {"DATE:\tOctober 3, 1989"},
        {"SUBJECT:\t__Copier use and supplies__"},
        {""},
        {"*JUSTIFY YES*"},
        {"Starting next Monday the copier on the second floor will need an account number. Each "
         "department will receive its number in a sealed envelope; please keep it to yourselves."},
        {""},
        {"Copies for customers are not counted against your budget. Write **CUSTOMER** on the log "
         "sheet next to the machine, with the name of the account."},
        {""},
        {"Supply costs for the last quarter:"},
        {""},
        {"\tPaper\t\t412.50"},
        {"\tToner\t\t96.00"},
        {"\tRepairs\t\t1,250.75"},
        {""},
        {"Questions may be sent to me by interoffice mail."},
    };
    d.body = WriteBody(Encoding::Write, body);
    return d.Build();
}

Bytes MemoIbm() {
    pfstest::WriteDoc d;
    d.docType = 3;
    d.tabSlots = Tabs({20}, {});
    d.hfText = {"Greenhouse Log", "", "", "Research Station 4"};
    // A hex escape takes in every hex digit that follows it, so a character such as F or 3 must
    // not come directly after \x1c; here a space or the closing quote ends each escape. These
    // bytes are below 0x80 and are written as they stand when plain.
    const std::vector<Para> body = {
        {"Week of June 5"},
        {""},
        {"The heating in house **B** failed on Tuesday night. By morning the temperature had dropped "
         "to 41\x1c F, well below the 55\x1c \x17 3\x1c we keep for the seedlings.", 3, 0},
        {""},
        {"__Action taken:__ the boiler was relit and a second thermostat was installed. The //tomato// "
         "and //pepper// trays were moved to house A until the readings settle.", 3, 0},
        {""},
        {"Readings:\t7 a.m.\t58\x1c"},
        {"\t1 p.m.\t63\x1c"},
        {"\t9 p.m.\t57\x1c"},
        {""},
        {"*NEW PAGE*"},
        {"Next week: repot the second planting and order more peat."},
    };
    d.body = WriteBody(Encoding::Ibm, body);
    return d.Build();
}

Bytes ReportProWrite1() {
    pfstest::WriteDoc d;
    d.docType = 4;
    d.tabSlots = Tabs({}, {35, 50});
    d.hfText = {"Annual Report 1990", "Riverside Caf\x82 Cooperative", "Prepared for the members", ""};
    d.headerAlignWord = 0;
    d.footerAlignWord = 0;
    d.headerAttr = kBold;
    d.footerAttr = kItalic;
    // Exercises both uses of the Types45 attribute byte: the plain \x82 in the text is written as
    // 0x82 0x40, and the superscript 1 as 0xB1 0x08.
    const std::vector<Para> body = {
        {"**1. Summary**"},
        {""},
        {"The caf\x82 had its best year since it opened. Sales rose by 14 percent, and the new "
         "kitchen paid for itself in eleven months.^^1^^", 4, 0, true},
        {""},
        {"**2. Figures**"},
        {""},
        {"Item\tLast year\tThis year"},
        {"Sales\t112,400\t128,150"},
        {"Costs\t98,020\t104,330"},
        {""},
        {"*NEW PAGE*"},
        {"**3. Plans**"},
        {""},
        {"The board proposes to __open on Sundays__ from May to September and to hire two "
         "part-time cooks. Members will vote at the meeting on //April 6//.", 4, 0},
        {""},
        {"^^1^^ Figures are not yet audited."},
    };
    d.body = Types45Body(body);
    return d.Build();
}

Bytes MinutesProWrite2() {
    pfstest::WriteDoc d;
    d.docType = 5;
    d.hfText = {"Water Board", "Minutes", "Approved copy", ""};
    d.headerAlignWord = 2;
    d.footerAlignWord = 1;
    d.headerAttr = kUnderline;
    const std::vector<Para> body = {
        {"**Meeting of January 17, 1991**"},
        {""},
        {"Present: J. Alvarez (chair), P. Novak, S. Okafor, T. Reilly."},
        {""},
        {"The chair opened the meeting at 7:30 p.m. The minutes of the December meeting were read and "
         "approved without change.", 5, 0},
        {""},
        {"Mr. Novak reported that the chlorine level at the north well stays at 0.8 mg/l and that "
         "the H,,2,,O samples sent to the state laboratory were all within limits.", 5, 0},
        {""},
        {"__Resolved:__ to replace the pump at the north well before the summer, at a cost not to "
         "exceed $14,000.", 5, 5},
        {""},
        {"*NEW PAGE*"},
        {"The meeting closed at 9:05 p.m. Next meeting: **February 21**."},
    };
    d.body = Types45Body(body);
    return d.Build();
}

Bytes NoticeFirstChoice2() {
    pfstest::FirstChoiceDoc d;
    d.version = '2';
    d.tabColumns = {20, 40};
    d.hfText = {"Town of Millbrook", "Public Notice", "", "Posted at the Town Hall"};
    d.headerAlign = 'C';
    d.footerAlign = 'R';
    // First Choice documents take letters for alignment and attributes, where the WriteDoc samples
    // take numbers and the bit constants above.
    d.headerAttrLetters = {'B', ' '};
    const std::vector<Para> body = {
        {"**NOTICE OF PUBLIC HEARING**"},
        {""},
        {"The Planning Board will hold a public hearing on **Thursday, May 9, 1991**, at 7:00 p.m. in "
         "the meeting room of the Town Hall, to hear comments on the proposed parking lot on Elm "
         "Street.", 5, 0, true},
        {""},
        {"Plans may be seen at the Town Clerk's office:"},
        {""},
        {"\tMonday to Friday\t9 a.m. to 4 p.m."},
        {"\tSaturday\t9 a.m. to noon"},
        {""},
        {"Written comments must reach the board __before May 6__.", 0, 0},
        {""},
        {"*NEW PAGE*"},
        {"By order of the Planning Board, //A. Whitfield//, Clerk."},
    };
    d.body = FirstChoice2Body(body);
    return d.Build();
}

Bytes ReportFirstChoice3() {
    pfstest::FirstChoiceDoc d;
    d.version = '3';
    d.tabColumns = {15, 35};
    d.hfText = {"Northwind Travel Club", "", "Newsletter, Summer 1992", "Members only"};
    d.headerAlign = 'C';
    d.footerAlign = 'C';
    d.headerAttrLetters = {'B', 'U'};
    d.footerAttrLetters = {' ', ' '};
    // Margins at columns 10 and 70, tab stops at 25, 45 and 60.
    std::string ruler(71, '-');
    ruler[10] = '[';
    ruler[25] = 'T';
    ruler[45] = 'T';
    ruler[60] = 'T';
    ruler[70] = ']';
    const std::vector<Para> body = {
        {"**Trips for the coming season**"},
        {""},
        {"This summer the club offers three trips. Seats are limited, so send your form early; a "
         "deposit of **$50** holds your place until the final payment is due.", 5, 0},
        {""},
        {"Trip\tDates\tPrice\tSeats"},
        {"Lakes\tJuly 6-9\t$240\t30"},
        {"Coast\tAug. 1-4\t$310\t24"},
        {"Mountains\tSept. 12-15\t$285\t28"},
        {""},
        {"__Reminder:__ bring walking shoes and a rain jacket on every trip.", 0, 0},
        {""},
        {"*JUSTIFY NO*"},
        {"//Photographs from last year's trips will be shown at the June meeting.//", 5, 5},
    };
    // Index 11 is the "*JUSTIFY NO*" paragraph. Adding or removing a paragraph before it moves the
    // page break unless this number changes as well.
    d.body = FirstChoice3Body(body, ruler, 11);
    return d.Build();
}

bool Write(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // One test after close covers a failed open, a failed write and a failed final flush, because
    // the stream keeps its error state. Testing before close would miss data still in the buffer.
    if (!out) {
        std::cerr << "make_samples: cannot write " << path << "; check that the folder exists and is writable\n";
        return false;
    }
    std::cout << path << " (" << bytes.size() << " bytes)\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_samples OUTDIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        Bytes (*make)();
    } samples[] = {
        {"letter-write-a.pfs", LetterWriteA},
        {"memo-write-b.pfs", MemoWriteB},
        {"log-ibm-writing-assistant.pfs", MemoIbm},
        {"report-professional-write-1.pfs", ReportProWrite1},
        {"minutes-professional-write-2.pfs", MinutesProWrite2},
        {"notice-first-choice-2.pfs", NoticeFirstChoice2},
        {"newsletter-first-choice-3.pfs", ReportFirstChoice3},
    };
    bool ok = true;
    // Write stands to the left of && so that it runs even after an earlier failure. With the
    // operands swapped, the first failed sample would stop all later ones from being written.
    for (const auto& s : samples) ok = Write(dir + "/" + s.name, s.make()) && ok;
    return ok ? 0 : 1;
}
