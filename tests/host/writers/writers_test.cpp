// The streaming writers, fed paragraphs of the model directly.
#include <gtest/gtest.h>

#include <sstream>

#include "host/writers/epub/epub_writer.h"
#include "host/base/json_string.h"
#include "host/writers/writers.h"
#include "support/spooled.h"

namespace {

using pfshost::Block;
using pfshost::Paragraph;
using pfshost::Run;
using pfshost::RunKind;

// Builds a text run. The three flags cover only bold, italic and underline, in that order, so a
// test that needs subscript or superscript sets the attribute on the returned run itself, as the
// Markdown cases do in small lambdas.
Run T(std::string text, bool bold = false, bool italic = false, bool underline = false) {
    Run r;
    r.kind = RunKind::Text;
    r.text = std::move(text);
    r.attrs.bold = bold;
    r.attrs.italic = italic;
    r.attrs.underline = underline;
    return r;
}

// Builds a run of some other kind. The text matters for a command or typed spaces; a tab or page
// break is made without it. The attributes stay at their defaults.
Run K(RunKind kind, std::string text = {}) {
    Run r;
    r.kind = kind;
    r.text = std::move(text);
    return r;
}

Paragraph P(std::vector<Run> runs, std::int32_t left = 0, std::int32_t first = 0,
            pfshost::Align align = pfshost::Align::Left) {
    Paragraph p;
    p.runs = std::move(runs);
    p.leftIndent = left;
    p.firstLineIndent = first;
    p.align = align;
    // These margins leave 10080 - 1440 = 8640 units, a six-inch line. The expected HTML widths and
    // the tab positions in the text cases are worked out from them, so changing either number
    // changes those results.
    p.leftMargin = 1440;
    p.rightMargin = 10080;
    return p;
}

// The block kind travels beside the paragraph because a writer's Put takes the two separately.
// Being a plain aggregate, it lets the tests write whole documents as nested braces.
struct Item {
    Block block;
    Paragraph p;
};

// Runs one whole document through a fresh writer: Begin, one Put for each item in the order given,
// then End. The items are taken by value because each paragraph is moved into the writer; a caller
// that passes an lvalue keeps its own list intact. The default file name holds characters that
// need escaping, which the HTML title test relies on.
std::string Write(std::unique_ptr<pfshost::ParagraphSink> (*make)(std::ostream&, const pfshost::ConvertOptions&),
                const pfshost::ConvertOptions& o, std::vector<Item> items, std::ostringstream& out,
                std::string fileName = "t<&>.pfs") {
    auto w = make(out, o);
    pfshost::DocumentFacts facts;
    facts.fileName = std::move(fileName);
    w->Begin(facts);
    for (auto& i : items) w->Put(i.block, std::move(i.p));
    w->End(facts);
    // Read while the writer still exists, so everything must have reached the stream by the end of
    // End; output left for the destructor would be missing here. The result is the stream's whole
    // content, so each call needs a new stream.
    return out.str();
}

// Width 0 means no wrapping: each paragraph stays on one line unless a page break splits it.
std::string Text(std::vector<Item> items, int width = 0, bool headers = true, bool commands = true) {
    pfshost::ConvertOptions o;
    o.width = width;
    o.headers = headers;
    o.commands = commands;
    std::ostringstream out;
    return Write(&pfshost::MakeTextWriter, o, std::move(items), out);
}

// Only the command option is set here. Headers stay at the default of ConvertOptions, and the
// block test below expects that default to write them.
std::string Markdown(std::vector<Item> items, bool commands = true) {
    pfshost::ConvertOptions o;
    o.commands = commands;
    std::ostringstream out;
    return Write(&pfshost::MakeMarkdownWriter, o, std::move(items), out);
}

// What a writer makes of items when every paragraph with runs comes
// through a spool instead.
std::string WriteSpooled(std::unique_ptr<pfshost::ParagraphSink> (*make)(std::ostream&, const pfshost::ConvertOptions&),
                         const pfshost::ConvertOptions& o, const std::vector<Item>& items) {
    // The steps match those of Write, so any difference in the result comes from how the
    // paragraphs were handed over. The file name is fixed to the one the comparing test passes to
    // Write, since the HTML title contains it.
    std::ostringstream out;
    auto w = make(out, o);
    pfshost::DocumentFacts facts;
    facts.fileName = "t.pfs";
    w->Begin(facts);
    for (const Item& i : items) pfstest::PutSpooled(*w, i.block, i.p);
    w->End(facts);
    return out.str();
}

TEST(Writers, ASpooledParagraphIsWrittenAsTheSameParagraphWhole) {
    // The stops at 3600 and 5760 lie 15 and 30 columns past the margin, at 144 units to a column.
    // The first line starts at column 5 and "Total" ends at column 10, so without wrapping the
    // first tab goes to 15. At widths 1 and 9 both stops lie beyond the line.
    Paragraph tabs = P({T("Total"), K(RunKind::Tab), T("12.50  "), K(RunKind::Tab), T("x", true),
                        K(RunKind::Command, "*cmd*"), T("y", true), K(RunKind::TypedSpace, "   ")},
                       288, 720);
    tabs.tabs = {{3600, pfshost::TabKind::Ordinary, 0}, {5760, pfshost::TabKind::Decimal, '.'}};
    // The items gather cases where a writer must look past the current run: spaces before a page
    // break or at the end, emphasis that changes inside a word, commands that may be dropped
    // between styled runs, paragraphs left with nothing once they are, and a list-like "123" and
    // ")" split over two runs.
    const std::vector<Item> items{
        {Block::Header, P({T("Head  "), K(RunKind::Command, "*P*")})},
        {Block::Footer, P({T("Foot one", false, true), K(RunKind::PageBreak)})},
        {Block::Footer, P({K(RunKind::Command, "*only*")})},
        {Block::Body, tabs},
        {Block::Body, P({})},
        {Block::Body, P({T("before  "), K(RunKind::PageBreak), T("   "), K(RunKind::PageBreak), T("after", false, false, true)},
                        0, 0, pfshost::Align::Centre)},
        {Block::Body, P({K(RunKind::PageBreak), K(RunKind::Command, "*x*"), K(RunKind::PageBreak)})},
        {Block::Body, P({T("a<&>b  "), T("bold", true), T(" "), T("both", true, true)}, 1440, 0, pfshost::Align::Right)},
        {Block::Body, P({T("  12.5 lead ", true), T("x"), T("y", false, true), K(RunKind::Command, "*c*"),
                         T(".z", false, true), T("  "), T("-end  ", true)},
                        288, 576, pfshost::Align::Centre)},
        {Block::Body, P({T("123"), T("), then a word far too long for any line of the width ", false, true),
                         T("and*more*words*in*one*piece*with*no*space*", false, false, true), K(RunKind::Tab),
                         T("after")})},
    };
    using Make = std::unique_ptr<pfshost::ParagraphSink> (*)(std::ostream&, const pfshost::ConvertOptions&);
    // The name serves only the failure message, where its first letter also tells whether the
    // expected output is printable.
    struct Writer {
        Make make;
        const char* name;
        int width;
    };
    // The narrow widths force different breaks: at 1 nearly every word is too long, and the
    // unbroken piece of 42 characters passes 1, 9 and 20 but fits within 72.
    const Writer writers[] = {{&pfshost::MakeTextWriter, "text", 0},   {&pfshost::MakeHtmlWriter, "html", 0},
                              {&pfshost::MakeEpubWriter, "epub", 0},   {&pfshost::MakeMarkdownWriter, "md", 0},
                              {&pfshost::MakeTextWriter, "text", 1},   {&pfshost::MakeTextWriter, "text", 9},
                              {&pfshost::MakeTextWriter, "text", 20},  {&pfshost::MakeTextWriter, "text", 72}};
    for (const Writer& writer : writers) {
        for (const bool headers : {true, false}) {
            for (const bool commands : {true, false}) {
                pfshost::ConvertOptions o;
                o.width = writer.width;
                o.headers = headers;
                o.commands = commands;
                std::ostringstream whole;
                // Passing the list here copies it, so the same items serve the spooled run and the
                // later option combinations.
                const std::string expected = Write(writer.make, o, items, whole, "t.pfs");
                // The book is a zip: equal bytes, equal content documents.
                EXPECT_EQ(WriteSpooled(writer.make, o, items), expected)
                    << writer.name << writer.width << headers << commands << "\n"
                    << (writer.name[0] == 'e' ? "" : expected);
            }
        }
    }
}

// One document with its options and the exact text expected, form feeds and final newline
// included.
struct TextCase {
    const char* what;
    std::vector<Item> items;
    int width;
    bool headers, commands;
    const char* expected;
};

TEST(TextWriter, LinesWrappingPageBreaksHeadersFooters) {
    // At width 20 with a left indent of 288, two columns, the first line takes "one two three
    // four", 18 characters. The next holds two spaces and "five six seven", 16 in all, since "
    // eight" would make 22. With a first-line indent of 576 instead, four columns come before "one
    // two three" and " four" no longer fits.
    const std::string longText = "one two three four five six seven eight nine ten";
    // Centring "ab" in width 10 leaves 8 columns, 4 of them in front; right alignment puts all 8
    // there. A footer is put before the body yet comes out after it, so the writer has to hold it
    // back. A paragraph emptied by a dropped command writes no line, but its page break still
    // precedes the next paragraph.
    const TextCase cases[] = {
        {"one line per paragraph, first-line indent kept", {{Block::Body, P({T("Hello world")}, 0, 720)}}, 0, true,
         true, "     Hello world\n"},
        {"wrapping at 20 with a hanging left indent",
         {{Block::Body, P({T(longText)}, 288, 0)}}, 20, true, true,
         "one two three four\n  five six seven\n  eight nine ten\n"},
        {"wrapping honours the first-line indent",
         {{Block::Body, P({T(longText)}, 0, 576)}}, 20, true, true,
         "    one two three\nfour five six seven\neight nine ten\n"},
        {"a word longer than the width stands alone", {{Block::Body, P({T("a abcdefghijkl b")})}}, 5, true, true,
         "a\nabcdefghijkl\nb\n"},
        {"centred and right-aligned lines within the width",
         {{Block::Body, P({T("ab")}, 0, 0, pfshost::Align::Centre)},
          {Block::Body, P({T("ab")}, 0, 0, pfshost::Align::Right)}},
         10, true, true, "    ab\n        ab\n"},
        {"page break inside a paragraph starts a new page there",
         {{Block::Body, P({T("before"), K(RunKind::PageBreak), T("after")})}}, 0, true, true, "before\n\fafter\n"},
        {"a paragraph of only a dropped command passes its page break on",
         {{Block::Body, P({K(RunKind::PageBreak), K(RunKind::Command, "*N*")})}, {Block::Body, P({T("next")})}}, 0,
         true, false, "\fnext\n"},
        {"the command text is kept by default",
         {{Block::Body, P({K(RunKind::PageBreak), K(RunKind::Command, "*N*")})}}, 0, true, true, "\f*N*\n"},
        {"empty paragraphs are empty lines; typed spaces are trimmed",
         {{Block::Body, P({})}, {Block::Body, P({K(RunKind::TypedSpace, "   ")})}, {Block::Body, P({T("x")})}}, 0,
         true, true, "\n\nx\n"},
        {"header first, footer last, each set apart",
         {{Block::Header, P({T("Head")})}, {Block::Footer, P({T("Foot")})}, {Block::Body, P({T("Body")})}}, 0, true,
         true, "Head\n\nBody\n\nFoot\n"},
        {"no headers", {{Block::Header, P({T("Head")})}, {Block::Footer, P({T("Foot")})}, {Block::Body, P({T("Body")})}},
         0, false, true, "Body\n"},
        {"a tab advances to the next stop", {{Block::Body, [] {
              Paragraph p = P({T("ab"), K(RunKind::Tab), T("c")});
              // The stop is column 5 from the margin. "ab" ends at column 2, so the tab becomes
              // three spaces.
              p.tabs = {{1440 + 5 * 144, pfshost::TabKind::Ordinary, 0}};
              return p;
          }()}}, 0, true, true, "ab   c\n"},
        {"a decimal stop lines up the point", {{Block::Body, [] {
              Paragraph p = P({K(RunKind::Tab), T("12.5")});
              // The point belongs at column 10. "12" stands before it and takes two columns, so
              // the tab fills only eight.
              p.tabs = {{1440 + 10 * 144, pfshost::TabKind::Decimal, '.'}};
              return p;
          }()}}, 0, true, true, "        12.5\n"},
        {"without stops a tab goes to the next half inch", {{Block::Body, P({T("a"), K(RunKind::Tab), T("b")})}}, 0,
         true, true, "a    b\n"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Text(c.items, c.width, c.headers, c.commands), c.expected);
    }
}

// The runs of a single body paragraph and the Markdown expected for it, closing newline included.
struct MdCase {
    const char* what;
    std::vector<Run> runs;
    const char* expected;
};

TEST(MarkdownWriter, EscapesAndKeepsAttributes) {
    // The neighbours of a styled run decide its form: "bold" between spaces gets asterisks, while
    // "cd" between "ab" and "ef" gets strong tags. Spaces at the edges of a styled run move
    // outside the markers, so " b " becomes a space, "**b**" and a space. An ampersand is left as
    // it is.
    const MdCase cases[] = {
        {"specials escaped", {T("a*b_c [d] <e> `f` #g & h|i ~j \\k")},
         "a\\*b\\_c \\[d\\] \\<e\\> \\`f\\` \\#g \\& h\\|i \\~j \\\\k\n"},
        {"a numbered line is no list", {T("1. First")}, "1\\. First\n"},
        {"a dash opening the line is no list", {T("- item")}, "\\- item\n"},
        {"bold between spaces", {T("a "), T("bold", true), T(" c")}, "a **bold** c\n"},
        {"italic at the start", {T("it", false, true), T(" rest")}, "*it* rest\n"},
        {"bold and italic", {T("x "), T("both", true, true), T(".")}, "x ***both***.\n"},
        {"spaces at a styled run's edges go outside", {T("a"), T(" b ", true), T("c")}, "a **b** c\n"},
        {"inside a word emphasis becomes HTML", {T("ab"), T("cd", true), T("ef")}, "ab<strong>cd</strong>ef\n"},
        {"underline, sup and sub as HTML",
         {T("H"), [] { pfshost::Run r = T("2"); r.attrs.subscript = true; return r; }(), T("O x"),
          [] { pfshost::Run r = T("1"); r.attrs.superscript = true; return r; }(), T(" "), T("u", false, false, true)},
         "H<sub>2</sub>O x<sup>1</sup> <u>u</u>\n"},
        {"leading spaces dropped (no code block)", {K(RunKind::TypedSpace, "    "), T("text")}, "text\n"},
        {"command text escaped", {K(RunKind::Command, "*NEW PAGE*")}, "\\*NEW PAGE\\*\n"},
    };
    for (const MdCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Markdown({{Block::Body, P(c.runs)}}), c.expected);
    }
}

TEST(MarkdownWriter, BlocksAndEmptyParagraphs) {
    // The empty paragraph adds nothing: "a" and "b" are parted by the same single blank line as
    // any two paragraphs. Rules set the header and footer apart, and the footer follows the body
    // although it was put first.
    EXPECT_EQ(Markdown({{Block::Header, P({T("H")})}, {Block::Footer, P({T("F")})}, {Block::Body, P({T("a")})},
                        {Block::Body, P({})}, {Block::Body, P({T("b")})}}),
              "H\n\n* * *\n\na\n\nb\n\n* * *\n\nF\n");
    // A paragraph whose only run is a dropped command leaves no blank line behind, so the output
    // starts directly with "b".
    EXPECT_EQ(Markdown({{Block::Body, P({K(RunKind::Command, "*N*")})}, {Block::Body, P({T("b")})}}, false), "b\n");
}

TEST(HtmlWriter, EscapesEverythingAndNamesThePage) {
    pfshost::ConvertOptions o;
    std::ostringstream out;
    const std::string html = Write(&pfshost::MakeHtmlWriter, o,
                                 {{Block::Header, P({T("<Head & \"Co\">")})}, {Block::Body, P({T("a<b", true)})},
                                  {Block::Footer, P({T("F")})}},
                                 out);
    EXPECT_NE(html.find("<title>t&lt;&amp;&gt;.pfs</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("<header>\n<p>&lt;Head &amp; &quot;Co&quot;&gt;</p>\n</header>"), std::string::npos) << html;
    EXPECT_NE(html.find("<p><strong>a&lt;b</strong></p>"), std::string::npos) << html;
    EXPECT_NE(html.find("<footer>\n<p>F</p>\n</footer>\n</body>\n</html>\n"), std::string::npos) << html;
    // Searching backwards from position 0 can match only at the very start, so this holds only if
    // nothing precedes the doctype.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
}

TEST(HtmlWriter, TitleFromAnyFileNameIsUtf8) {
    // EF BF BD is the UTF-8 form of the replacement character. Each bad byte gets its own, so a
    // three-byte sequence cut after two bytes gives two, and control characters, the newline
    // included, are replaced too. The last expected string is split in two because a "b" right
    // after \xBD would be read as part of the hex escape.
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xC3\xA9.pfs", "caf\xC3\xA9.pfs"},
        {"bad\xFF.pfs", "bad\xEF\xBF\xBD.pfs"},
        {"cut\xE2\x95", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a\x01\nb", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
    };
    for (const auto& [name, title] : cases) {
        SCOPED_TRACE(name);
        pfshost::ConvertOptions o;
        std::ostringstream out;
        const std::string html = Write(&pfshost::MakeHtmlWriter, o, {{Block::Body, P({T("x")})}}, out, name);
        EXPECT_NE(html.find("<title>" + title + "</title>"), std::string::npos) << html;
    }
}

TEST(HtmlWriter, ParagraphStyles) {
    struct Case {
        const char* what;
        Paragraph p;
        const char* expected;
    };
    // These two set fields that P has no parameter for. Spacing of 480 is expected as line-height
    // 2.4. A margin of 2880 lies 1440 past the usual one, hence an inch of margin and 10080 - 2880
    // = 7200 units, five inches, of width.
    Paragraph dbl = P({T("d")});
    dbl.lineSpacing = 480;
    Paragraph moved = P({T("m")});
    moved.leftMargin = 2880;
    // In the indents case 288 units make 0.2in, which leaves 5.8in of the six-inch line. The text
    // indent is counted from the left indent in CSS, so it is (720 - 288) / 1440 = 0.3in.
    const Case cases[] = {
        {"indents", P({T("x")}, 288, 720), "<p style=\"margin-left:0.2in;width:5.8in;text-indent:0.3in;\">x</p>"},
        {"centred", P({T("c")}, 0, 0, pfshost::Align::Centre), "<p style=\"text-align:center;\">c</p>"},
        {"double spacing", dbl, "<p style=\"line-height:2.4;\">d</p>"},
        {"another left margin", moved, "<p style=\"margin-left:1in;width:5in;\">m</p>"},
        {"empty line", P({}), "<p><br></p>"},
        {"page break", P({T("a"), K(RunKind::PageBreak), T("b")}), "<p>a</p>\n<hr class=\"page-break\">\n<p class=\"pb\">b</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pfshost::ConvertOptions o;
        std::ostringstream out;
        // A plain paragraph goes first, so the one under test is never the opening paragraph of
        // the page.
        const std::string html = Write(&pfshost::MakeHtmlWriter, o, {{Block::Body, P({T("first")})}, {Block::Body, c.p}}, out);
        EXPECT_NE(html.find(c.expected), std::string::npos) << html;
    }
}

TEST(HtmlWriter, TabsAdvanceFromWhereTheTextBeforeThemEnds) {
    // Without stops every half inch: "\xC3\xA9" is one column, so the first tab
    // takes 4, and "ab" after it ends at column 7, so the second takes 3.
    pfshost::ConvertOptions o;
    std::ostringstream out;
    const std::string html =
        Write(&pfshost::MakeHtmlWriter, o,
              {{Block::Body, P({T("\xC3\xA9"), K(RunKind::Tab), T("ab", true), K(RunKind::Tab), T("c")})}}, out);
    // Counting the bytes of the accented letter would make the first tab three spaces instead of
    // four. The strong tags take no columns either, so the second tab runs from column 7 to 10.
    EXPECT_NE(html.find("<p>\xC3\xA9<span class=\"tab\">    </span><strong>ab</strong>"
                        "<span class=\"tab\">   </span>c</p>"),
              std::string::npos)
        << html;
}

TEST(Json, StringsAreEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"\n\t\f\x01", "\"\\n\\t\\f\\u0001\""},
        {"\u00E9", "\"\u00E9\""},
        {"bad\xFF", "\"bad\xEF\xBF\xBD\""},             // a file name's stray byte
        {"cut\xE2\x95", "\"cut\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},         // overlong
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},   // surrogate
        {"\xF0\x9F\x93\x84", "\"\xF0\x9F\x93\x84\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(pfshost::JsonString(in), out);
}

}  // namespace
