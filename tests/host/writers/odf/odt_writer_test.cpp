// The OpenDocument writer over hand-made document models: what each
// property of the model becomes in the XML (read back with libxml2's XPath),
// well-formedness whatever the text holds, and a package that is the same
// bytes on every run with its mimetype first and stored.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <zip.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/writers/odf/odt_writer.h"
#include "support/spooled.h"

// minizip (1.1) keeps the central header it allocates for an entry when
// writing that entry's local header fails, a leak of its own on an output
// that fails (AnOutputThatFillsUpIsReported makes one).
extern "C" const char* __lsan_default_suppressions() { return "leak:zipOpenNewFileInZip4_64\n"; }

namespace {

using pfshost::Align;
using pfshost::Attributes;
using pfshost::Document;
using pfshost::Paragraph;
using pfshost::Run;
using pfshost::RunKind;
using pfshost::TabKind;
using pfshost::TabStop;

// The expected values below come to ten columns an inch: column 10 is 1.0000in.
constexpr std::int32_t kColumn = pfshost::kTwipsPerColumn;

// The margins, columns 10 and 70, are the same as in Letter's facts. A paragraph made here
// therefore gets no indent from its margins unless a test changes them afterwards.
Paragraph Para(std::vector<Run> runs, Align align = Align::Left) {
    Paragraph p;
    p.align = align;
    p.leftMargin = 10 * kColumn;
    p.rightMargin = 70 * kColumn;
    p.runs = std::move(runs);
    return p;
}

Run Text(std::string text, Attributes attrs = {}) { return Run{RunKind::Text, std::move(text), attrs}; }
Run Item(RunKind kind) { return Run{kind, "", {}}; }

Attributes Bold() { Attributes a; a.bold = true; return a; }
Attributes Italic() { Attributes a; a.italic = true; return a; }
Attributes Underlined() { Attributes a; a.underline = true; return a; }
Attributes Super() { Attributes a; a.superscript = true; return a; }
Attributes Sub() { Attributes a; a.subscript = true; return a; }

// The expected values in the tests below are worked out from the columns and words here, and
// several XPath lookups find a paragraph by its words, so a change to either has to be carried
// over to them.
Document Letter() {
    Document doc;
    doc.facts.leftMargin = 10 * kColumn;
    doc.facts.rightMargin = 70 * kColumn;
    doc.header.push_back(Para({Text("Quarterly report", Bold())}, Align::Centre));
    doc.footer.push_back(Para({Text("Page footer")}, Align::Right));
    // Words with an attribute are runs of their own because SpanProperty matches the whole string
    // of a span. "2" occurs twice, and the lookup gives the superscript one since it comes first.
    // The two spaces in "Dear  Sir" are what the space element test counts.
    doc.body.push_back(Para({Text("Dear  Sir, "), Text("boldword", Bold()), Text(" "), Text("italicword", Italic()),
                             Text(" "), Text("underword", Underlined()), Text(" E=mc"), Text("2", Super()),
                             Text(" H"), Text("2", Sub()), Text("O")}));
    Paragraph indented = Para({Text("Indented"), Item(RunKind::Tab), Text("12.50")});
    indented.leftIndent = 2 * kColumn;
    indented.firstLineIndent = 5 * kColumn;
    indented.lineSpacing = pfshost::kDoubleSpacing;
    // Given out of order on purpose, since the writer is expected to sort them. Stops are measured
    // from the edge of the paper and the text begins at column 10 + 2 = 12, so the one at column 5
    // lies to the left of it and is dropped.
    indented.tabs = {TabStop{30 * kColumn, TabKind::Decimal, U'.'}, TabStop{20 * kColumn, TabKind::Ordinary, 0},
                     TabStop{5 * kColumn, TabKind::Ordinary, 0}};
    doc.body.push_back(indented);
    // A break in the middle splits this into two ODF paragraphs, since ODF expresses the break as
    // a property of the paragraph that starts the new page.
    doc.body.push_back(Para({Text("before the break"), Item(RunKind::PageBreak), Text("after the break")}));
    // A break with no text ahead of it in its paragraph. It must leave no empty paragraph behind,
    // and with commands left out the paragraph has nothing else to show.
    doc.body.push_back(Para({Item(RunKind::PageBreak), Run{RunKind::Command, "*NEW PAGE*", {}}}));
    Paragraph narrow = Para({Text("narrower margins")});
    // Five columns in from the page's left margin and ten in from its right one, which should come
    // out as indents of 0.5000in and 1.0000in.
    narrow.leftMargin = 15 * kColumn;
    narrow.rightMargin = 60 * kColumn;
    doc.body.push_back(narrow);
    // Has no runs; the tests count it as the one empty paragraph that must be kept.
    doc.body.push_back(Para({}));
    doc.body.push_back(Para({Text("Closing words.")}));
    return doc;
}

// flat true gives one XML document, which the Xml class can read directly; false gives the zip
// package.
std::string Write(const Document& doc, bool flat, pfshost::ConvertOptions options = {}) {
    std::ostringstream out;
    pfshost::WriteOdt(doc, out, flat, options);
    return out.str();
}

// An XML document with the ODF namespaces registered for XPath.
class Xml {
public:
    // When parsing fails both pointers stay null, which WellFormed and Eval check for. The
    // prefixes registered here are the ones the XPath expressions in this file may use; they are
    // matched to the document by namespace URI, not by the prefix the writer chose.
    explicit Xml(const std::string& text) {
        doc_ = xmlReadMemory(text.data(), static_cast<int>(text.size()), "odt.xml", nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (doc_ != nullptr) {
            context_ = xmlXPathNewContext(doc_);
            static const char* const kSpaces[][2] = {
                {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
                {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
                {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
                {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
                {"manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"},
                {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
            };
            for (const auto& ns : kSpaces) {
                xmlXPathRegisterNs(context_, reinterpret_cast<const xmlChar*>(ns[0]),
                                   reinterpret_cast<const xmlChar*>(ns[1]));
            }
        }
    }
    // The context refers to the document, so it is freed first.
    ~Xml() {
        if (context_ != nullptr) xmlXPathFreeContext(context_);
        if (doc_ != nullptr) xmlFreeDoc(doc_);
    }
    // The object owns two libxml2 pointers, and a copy would free them a second time.
    Xml(const Xml&) = delete;
    Xml& operator=(const Xml&) = delete;

    bool WellFormed() const { return doc_ != nullptr; }

    // The string value of an XPath expression ("" when nothing matches).
    std::string Eval(const std::string& expression) const {
        // The marks for a failed parse and a failed expression differ from "", so neither can be
        // taken for a property that is just absent.
        if (context_ == nullptr) return "<not well formed>";
        // string() of a node set gives the value of its first node in document order, so an
        // expression that matches several nodes still has one definite answer.
        const std::string wrapped = "string(" + expression + ")";
        xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(wrapped.c_str()), context_);
        if (result == nullptr) return "<bad expression>";
        // Copied into a std::string before the result that owns the characters is freed.
        std::string value = result->stringval != nullptr ? reinterpret_cast<const char*>(result->stringval) : "";
        xmlXPathFreeObject(result);
        return value;
    }

    // XPath numbers arrive as text through Eval. On one of Eval's error marks std::stod finds no
    // number and throws, so a broken expression fails the test instead of counting as 0.
    double Count(const std::string& expression) const {
        const std::string value = Eval("count(" + expression + ")");
        return std::stod(value.empty() ? "0" : value);
    }

private:
    xmlDocPtr doc_ = nullptr;
    xmlXPathContextPtr context_ = nullptr;
};

// The paragraph (or span) style of the first element holding text, and a
// property of it.
std::string ParagraphStyle(const std::string& text) {
    // The text goes between apostrophes in the XPath, so it must not contain one. Headers and
    // footers are searched as well, as their lines are text:p elements too.
    return "//text:p[contains(string(.), '" + text + "')][1]/@text:style-name";
}
std::string ParagraphProperty(const Xml& xml, const std::string& text, const std::string& property) {
    // Works in two steps: the element gives the name of its style, and the style of that name
    // gives the property. The answer is "" when the style does not set it.
    const std::string style = xml.Eval(ParagraphStyle(text));
    return xml.Eval("//style:style[@style:name='" + style + "']/style:paragraph-properties/@" + property);
}
std::string SpanProperty(const Xml& xml, const std::string& text, const std::string& property) {
    // Compares the whole string of the span, unlike ParagraphStyle, which looks for a part of it.
    // Text that shares its span with other text is not found.
    const std::string style = xml.Eval("//text:span[string(.)='" + text + "'][1]/@text:style-name");
    return xml.Eval("//style:style[@style:name='" + style + "']/style:text-properties/@" + property);
}

TEST(OdtWriter, ModelPropertiesBecomeOdfProperties) {
    // The flat form holds styles, master pages and content in one tree, so a style name found in
    // the text can be looked up in the same document.
    const Xml xml(Write(Letter(), true));
    ASSERT_TRUE(xml.WellFormed());

    struct Case {
        const char* what;
        std::string actual, expected;
    };
    // Follows the master page that has a header to its page layout, so the test does not depend on
    // what the writer calls either of them.
    const std::string masterWithHeader = xml.Eval("//style:master-page[style:header]/@style:page-layout-name");
    const std::string layout = "//style:page-layout[@style:name='" + masterWithHeader + "']/style:page-layout-properties/@";
    const std::string tabs = "//style:style[@style:name='" + xml.Eval(ParagraphStyle("Indented")) +
                             "']//style:tab-stop";
    // The page is 8.5in or 85 columns wide, so text ending at column 70 leaves 85 - 70 = 15
    // columns, 1.5000in. The first line indent is written relative to the left indent: 5 - 2 = 3
    // columns, 0.3000in. Tab stops are written from the indent at column 12: 20 - 12 = 8 columns
    // give 0.8000in and 30 - 12 = 18 give 1.8000in. Counts are turned into strings so that they
    // fit the same table as the properties.
    const Case cases[] = {
        {"page width", xml.Eval(layout + "fo:page-width"), "8.5000in"},
        {"page height", xml.Eval(layout + "fo:page-height"), "11.0000in"},
        {"left margin is column 10", xml.Eval(layout + "fo:margin-left"), "1.0000in"},
        {"right margin: text ends at column 70", xml.Eval(layout + "fo:margin-right"), "1.5000in"},
        {"header text", xml.Eval("//style:master-page/style:header"), "Quarterly report"},
        {"footer text", xml.Eval("//style:master-page/style:footer"), "Page footer"},
        {"header centred", ParagraphProperty(xml, "Quarterly report", "fo:text-align"), "center"},
        {"footer right-aligned", ParagraphProperty(xml, "Page footer", "fo:text-align"), "end"},
        {"body left-aligned by default", ParagraphProperty(xml, "Dear", "fo:text-align"), ""},
        {"header keeps its bold", SpanProperty(xml, "Quarterly report", "fo:font-weight"), "bold"},
        {"bold", SpanProperty(xml, "boldword", "fo:font-weight"), "bold"},
        {"italic", SpanProperty(xml, "italicword", "fo:font-style"), "italic"},
        {"underline", SpanProperty(xml, "underword", "style:text-underline-style"), "solid"},
        {"superscript", SpanProperty(xml, "2", "style:text-position"), "super 58%"},
        {"plain text is not bold", SpanProperty(xml, "O", "fo:font-weight"), ""},
        {"12 pt", SpanProperty(xml, "boldword", "fo:font-size"), "12.0000pt"},
        {"fixed-pitch font", SpanProperty(xml, "boldword", "style:font-name"), "Courier New"},
        {"the font is declared fixed-pitch",
         xml.Eval("//style:font-face[@style:name='Courier New']/@style:font-pitch"), "fixed"},
        {"left indent of two columns", ParagraphProperty(xml, "Indented", "fo:margin-left"), "0.2000in"},
        {"first line three columns further", ParagraphProperty(xml, "Indented", "fo:text-indent"), "0.3000in"},
        {"double spacing", ParagraphProperty(xml, "Indented", "fo:line-height"), "200.0000%"},
        {"tab stops sorted, unreachable one dropped", std::to_string(static_cast<int>(xml.Count(tabs))), "2"},
        {"ordinary stop from the indent", xml.Eval(tabs + "[1]/@style:position"), "0.8000in"},
        {"ordinary stop kind", xml.Eval(tabs + "[1]/@style:type"), "left"},
        {"decimal stop position", xml.Eval(tabs + "[2]/@style:position"), "1.8000in"},
        {"decimal stop kind", xml.Eval(tabs + "[2]/@style:type"), "char"},
        {"decimal stop character", xml.Eval(tabs + "[2]/@style:char"), "."},
        {"the tab itself", std::to_string(static_cast<int>(xml.Count("//text:p[contains(.,'Indented')]//text:tab"))), "1"},
        {"text before a page break stays", ParagraphProperty(xml, "before the break", "fo:break-before"), ""},
        {"text after a page break starts a page", ParagraphProperty(xml, "after the break", "fo:break-before"), "page"},
        {"a break opening a paragraph", ParagraphProperty(xml, "*NEW PAGE*", "fo:break-before"), "page"},
        {"command text in grey", SpanProperty(xml, "*NEW PAGE*", "fo:color"), "#666666"},
        {"document text in the default colour", SpanProperty(xml, "boldword", "fo:color"), ""},
        {"no empty paragraph for a leading break",
         std::to_string(static_cast<int>(xml.Count("//text:p[following-sibling::text:p[1][contains(.,'*NEW PAGE*')]]"
                                                   "[contains(.,'after the break')]"))), "1"},
        {"narrower margins as paragraph indents", ParagraphProperty(xml, "narrower", "fo:margin-left"), "0.5000in"},
        {"narrower right margin", ParagraphProperty(xml, "narrower", "fo:margin-right"), "1.0000in"},
        {"a second space is a space element", std::to_string(static_cast<int>(xml.Count("//text:p[contains(.,'Dear')]/text:span[1]/text:s"))), "1"},
        {"empty paragraph kept", std::to_string(static_cast<int>(xml.Count("//office:text/text:p[not(node())]"))), "1"},
        {"no date anywhere", std::to_string(static_cast<int>(xml.Count("//*[local-name()='creation-date' or local-name()='date']"))), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(OdtWriter, OptionsLeaveOutHeadersAndCommands) {
    struct Case {
        const char* what;
        // headerCount stands for a header and a footer alike, and the check below doubles it. The
        // counts are doubles because Xml::Count returns one.
        bool headers, commands;
        double headerCount, commandCount;
    };
    const Case cases[] = {
        {"everything", true, true, 1, 1},
        {"--no-headers", false, true, 0, 1},
        {"--no-commands", true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pfshost::ConvertOptions options;
        options.headers = c.headers;
        options.commands = c.commands;
        const Xml xml(Write(Letter(), true, options));
        ASSERT_TRUE(xml.WellFormed());
        EXPECT_EQ(xml.Count("//style:header") + xml.Count("//style:footer"), 2 * c.headerCount);
        EXPECT_EQ(xml.Count("//text:p[contains(., '*NEW PAGE*')]"), c.commandCount);
        // Without its command the paragraph that held only a page break is
        // gone, and its break starts the next one, as in text and HTML.
        EXPECT_EQ(xml.Count("//office:text/text:p[not(node())]"), 1);
        // With commands written, the break belongs to the *NEW PAGE* paragraph and this one has
        // none of its own.
        EXPECT_EQ(ParagraphProperty(xml, "narrower", "fo:break-before"), c.commands ? "" : "page");
    }
}

TEST(OdtWriter, AParagraphOpeningWithAPageBreakKeepsItsFirstLineIndent) {
    Document doc;
    doc.facts.leftMargin = 10 * kColumn;
    doc.facts.rightMargin = 70 * kColumn;
    doc.body.push_back(Para({Text("first page")}));
    // The break comes ahead of the text, so the paragraph's first line is the one on the new page
    // and the indent belongs there. With no left indent, 5 columns give 0.5000in.
    Paragraph indented = Para({Item(RunKind::PageBreak), Text("Indented on the new page")});
    indented.firstLineIndent = 5 * kColumn;
    doc.body.push_back(indented);
    const Xml xml(Write(doc, true));
    ASSERT_TRUE(xml.WellFormed());
    EXPECT_EQ(ParagraphProperty(xml, "Indented", "fo:break-before"), "page");
    EXPECT_EQ(ParagraphProperty(xml, "Indented", "fo:text-indent"), "0.5000in");
    // Two paragraphs in, two out: the break must not leave an empty one that would take the first
    // line indent with it.
    EXPECT_EQ(xml.Count("//office:text/text:p"), 2);
}

// Both readings of doc, every paragraph with runs coming through a spool
// when spooled is true (its text runs in pieces of a few bytes).
std::string WriteStreamed(const Document& doc, bool flat, const pfshost::ConvertOptions& options, bool spooled) {
    // Sends the document once through a sink: Begin, the headers, the footers, the body, then End.
    // It is called twice because the ODF output takes two readings, and both must bring the same
    // paragraphs in the same order.
    auto feed = [&](pfshost::ParagraphSink& sink) {
        sink.Begin(doc.facts);
        for (const auto& [block, lines] : {std::pair{pfshost::Block::Header, &doc.header},
                                           std::pair{pfshost::Block::Footer, &doc.footer},
                                           std::pair{pfshost::Block::Body, &doc.body}}) {
            for (const Paragraph& p : *lines) {
                if (spooled) pfstest::PutSpooled(sink, block, p);
                else sink.Put(block, Paragraph(p));
            }
        }
        sink.End(doc.facts);
    };
    std::ostringstream out;
    pfshost::OdfSurvey survey(options);
    // This reading has to be complete before the writer is made, because the writer is given the
    // survey and works from what it gathered.
    feed(survey);
    feed(*pfshost::MakeOdfWriter(out, flat, options, survey));
    return out.str();
}

TEST(OdtWriter, ASpooledParagraphIsWrittenAsTheSameParagraphWhole) {
    Document doc = Letter();
    // A command run in the middle of other runs. With commands left out it must vanish without
    // disturbing the spaces and breaks on either side, in both ways of feeding.
    const pfshost::Run hidden{RunKind::Command, "*cmd*", {}};
    doc.header.push_back(Para({Text("Head   line  "), hidden, Item(RunKind::PageBreak), Text("more", Bold())}));
    // Holds nothing but a command, so with commands left out this footer line has nothing to show.
    doc.footer.insert(doc.footer.begin(), Para({hidden}));
    // Spaces run on across changes of style: one ends the first run and two begin the second. How
    // many of them become space elements depends on the run before, which must be remembered when
    // the text comes in pieces.
    doc.body.push_back(Para({Text("a      b "), Text("  c", Bold()), Item(RunKind::Tab), Text("   d"),
                             pfshost::Run{RunKind::TypedSpace, "   ", {}}, Text("e\n  f")}));
    // An empty run between two of the same style: two spans, as whole.
    doc.body.push_back(Para({Text("one"), Text("", Bold()), Text("two"), hidden, Text("three")}));
    // Breaks at the start, in the middle and at the end, with commands between them, so that which
    // paragraph carries a break depends on runs that may be left out.
    doc.body.push_back(Para({hidden, Item(RunKind::PageBreak), hidden, Text("  after  "), Item(RunKind::PageBreak),
                             hidden, Item(RunKind::PageBreak), Text("last  ", Italic()), Item(RunKind::PageBreak)}));
    // Two spaces and then a break at the very end, with markup characters before them to be
    // escaped.
    doc.body.push_back(Para({Text("x<&>y  "), Item(RunKind::PageBreak)}));
    for (const bool flat : {true, false}) {
        for (const bool headers : {true, false}) {
            for (const bool commands : {true, false}) {
                SCOPED_TRACE(std::string(flat ? "flat" : "package") + (headers ? "" : " --no-headers") +
                             (commands ? "" : " --no-commands"));
                pfshost::ConvertOptions options;
                options.headers = headers;
                options.commands = commands;
                const std::string whole = WriteStreamed(doc, flat, options, false);
                // Three outputs have to be the same bytes: WriteOdt's, the two readings with whole
                // paragraphs, and the two readings with spooled ones. For the package this also
                // needs the zip to hold nothing that changes from run to run.
                EXPECT_EQ(whole, Write(doc, flat, options));
                EXPECT_EQ(WriteStreamed(doc, flat, options, true), whole);
            }
        }
    }
}

TEST(OdtWriter, AnyTextGivesWellFormedXml) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;   // the paragraph's string value
    };
    // XML 1.0 has no way to write most control characters, so 0x01, 0x1F and NUL become U+FFFD,
    // while 0x7F is allowed and stays. The NUL case gives its length, as the literal would
    // otherwise end at the NUL. FF and C3 are replaced one by one, but the three bytes of the
    // surrogate give a single U+FFFD.
    const Case cases[] = {
        {"markup characters", "a<b>&\"c'", "a<b>&\"c'"},
        {"control characters", std::string("x\x01y\x1Fz\x7F", 6), "x\xEF\xBF\xBDy\xEF\xBF\xBDz\x7F"},
        {"a NUL", std::string("n\0n", 3), "n\xEF\xBF\xBDn"},
        {"malformed UTF-8", "bad\xFF\xC3", "bad\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate in UTF-8", "s\xED\xA0\x80s", "s\xEF\xBF\xBDs"},
        {"code page 437 box drawing", "\xE2\x95\x94\xE2\x95\x90", "\xE2\x95\x94\xE2\x95\x90"},
        {"leading spaces survive", "   three", "   three"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        doc.body.push_back(Para({Text(c.text)}));
        const std::string flat = Write(doc, true);
        const Xml xml(flat);
        ASSERT_TRUE(xml.WellFormed()) << flat;
        // Spaces written as space elements count once each in the layout
        // but not in the string value; count them back in.
        std::string value = xml.Eval("//office:text/text:p[1]");
        // A text:s without text:c stands for one space, and one with it for that many, so the two
        // kinds are counted apart and added. The sum over no elements is 0, which std::stod can
        // read.
        const int spaces = static_cast<int>(
            xml.Count("//office:text/text:p[1]//text:s[not(@text:c)]") +
            std::stod(xml.Eval("sum(//office:text/text:p[1]//text:s/@text:c)")));
        // Puts the spaces back at the front, which is right for these cases because the one row
        // with spaces has them there.
        if (spaces > 0) value.insert(0, static_cast<std::size_t>(spaces), ' ');
        EXPECT_EQ(value, c.expected);
    }
}

// Lets a unique_ptr own the archive, so that an ASSERT that leaves the test early still releases
// it.
struct ZipFree {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// A missing entry, one that cannot be opened and one that reads short all give "". An Xml made
// from that is not well formed, so the checks on the parts then fail.
std::string Entry(zip_t* archive, const char* name) {
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) != 0) return "";
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (file == nullptr) return "";
    std::string data(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t got = zip_fread(file, data.data(), st.size);
    zip_fclose(file);
    return got == static_cast<zip_int64_t>(st.size) ? data : "";
}

TEST(OdtWriter, PackageIsDeterministicWithMimetypeFirstAndStored) {
    Document letter = Letter();
    letter.facts.fileName = "LETTER.DOC";
    letter.facts.sha256 = std::string(64, 'a');
    pfshost::ConvertOptions options;
    options.generator = "pfsconv/2.0";
    // The same model written twice in one process. The time stamps are checked separately at the
    // end, since two runs this close together could share a clock time.
    const std::string first = Write(letter, false, options);
    const std::string second = Write(letter, false, options);
    ASSERT_EQ(first, second) << "two runs gave different packages";
    // The checks below read up to byte 77: 30 bytes of fixed local header, 8 of the name
    // "mimetype", then the 39 characters of the media type.
    ASSERT_GT(first.size(), 38u + 39u);

    // The first local header: no compression, the name "mimetype", no extra
    // field, then the media type itself.
    EXPECT_EQ(first.compare(0, 4, "PK\x03\x04"), 0);
    // Bytes 8 and 9 of a local header are the compression method, and 0 means stored. Bytes 28 and
    // 29, checked below, are the length of the extra field, which must be 0 for the media type to
    // begin at byte 38.
    EXPECT_EQ(first[8], 0);
    EXPECT_EQ(first[9], 0);
    EXPECT_EQ(first.compare(30, 8, "mimetype"), 0);
    EXPECT_EQ(first[28], 0);
    EXPECT_EQ(first[29], 0);
    EXPECT_EQ(first.compare(38, 39, "application/vnd.oasis.opendocument.text"), 0);

    zip_error_t error;
    zip_error_init(&error);
    // Reads straight from first without copying it. first is declared before archive and so is
    // destroyed after it.
    zip_source_t* source = zip_source_buffer_create(first.data(), first.size(), 0, &error);
    ASSERT_NE(source, nullptr);
    // Once the open succeeds the archive owns the source, and discarding the archive frees both.
    std::unique_ptr<zip_t, ZipFree> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    zip_error_fini(&error);
    ASSERT_TRUE(archive);

    const char* const expected[] = {"mimetype", "content.xml", "styles.xml", "meta.xml", "META-INF/manifest.xml"};
    ASSERT_EQ(zip_get_num_entries(archive.get(), 0), static_cast<zip_int64_t>(std::size(expected)));
    // The index is the position in the archive, so this checks the order of the entries as well as
    // their names.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i]);
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(archive.get(), i, 0, &st), 0);
        EXPECT_STREQ(st.name, expected[i]);
        // The mimetype entry is bare text and not XML, so it is not parsed.
        if (i > 0) {
            const Xml part(Entry(archive.get(), expected[i]));
            EXPECT_TRUE(part.WellFormed());
            // The manifest's version attribute is in its own namespace while the other parts use
            // the office one; the union takes whichever the root element has.
            EXPECT_EQ(part.Eval("/*/@office:version | /*/@manifest:version"), "1.3");
        }
    }
    const Xml manifest(Entry(archive.get(), "META-INF/manifest.xml"));
    EXPECT_EQ(manifest.Eval("//manifest:file-entry[@manifest:full-path='/']/@manifest:media-type"),
              "application/vnd.oasis.opendocument.text");
    EXPECT_EQ(manifest.Eval("//manifest:file-entry[@manifest:full-path='/']/@manifest:version"), "1.3");
    // The manifest names every entry but the mimetype and itself.
    EXPECT_EQ(manifest.Count("//manifest:file-entry"), std::size(expected) - 1);
    for (const char* name : {"content.xml", "styles.xml", "meta.xml"}) {
        EXPECT_EQ(manifest.Count(std::string("//manifest:file-entry[@manifest:full-path='") + name + "']"), 1) << name;
    }
    const Xml content(Entry(archive.get(), "content.xml"));
    EXPECT_EQ(content.Count("//text:p[contains(., 'Closing words.')]"), 1);
    const Xml styles(Entry(archive.get(), "styles.xml"));
    // The package keeps master pages, and so the header's text, in styles.xml and not with the
    // body in content.xml.
    EXPECT_EQ(styles.Eval("//style:master-page/style:header"), "Quarterly report");
    // The provenance stands in meta.xml.
    const Xml meta(Entry(archive.get(), "meta.xml"));
    EXPECT_EQ(meta.Eval("//meta:generator"), "pfsconv/2.0");
    EXPECT_EQ(meta.Eval("//meta:user-defined[@meta:name='source-name']"), "LETTER.DOC");
    EXPECT_EQ(meta.Eval("//meta:user-defined[@meta:name='source-sha256']"), std::string(64, 'a'));
    EXPECT_EQ(meta.Eval("//meta:user-defined[@meta:name='source-truncated']/@meta:value-type"), "boolean");

    // Every entry, local and central, carries the same fixed time stamp
    // (1980-01-01 00:00), never the time of the run.
    std::size_t stamps = 0;
    // Finds local headers by their signature and steps past its four bytes to look for the next.
    for (std::size_t at = first.find("PK\x03\x04"); at != std::string::npos; at = first.find("PK\x03\x04", at + 4)) {
        // Bytes 10 to 13 hold the time and then the date, low byte first. Time 0 is midnight. Date
        // 0x0021 is 1 << 5 | 1, month 1 and day 1, with 0 in the year bits counting from 1980. The
        // length 4 is given because the string holds NUL bytes.
        EXPECT_EQ(first.compare(at + 10, 4, std::string("\x00\x00\x21\x00", 4)), 0) << "entry at " << at;
        ++stamps;
    }
    // One stamp for each entry, so the loop has seen them all.
    EXPECT_EQ(stamps, std::size(expected));
}

TEST(OdtWriter, EmptyDocumentsAndOddMargins) {
    struct Case {
        const char* what;
        std::int32_t left, right;
        std::string marginLeft, marginRight;
    };
    // The page is 85 columns wide, so text that ends at column 200 leaves less than nothing and
    // the margin is held at 0. When the right margin lies before the left one, it is expected to
    // be as wide as the left, here 40 columns or 4.0000in.
    const Case cases[] = {
        {"no margins known: one inch each side", 0, 0, "1.0000in", "1.0000in"},
        {"right margin beyond the page", 10 * kColumn, 200 * kColumn, "1.0000in", "0.0000in"},
        {"right margin before the left", 40 * kColumn, 20 * kColumn, "4.0000in", "4.0000in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The body has no paragraphs, yet the output must still be a well-formed document with a
        // page layout.
        Document doc;
        doc.facts.leftMargin = c.left;
        doc.facts.rightMargin = c.right;
        const Xml xml(Write(doc, true));
        ASSERT_TRUE(xml.WellFormed());
        // Every page takes the default page style, "Standard".
        const std::string layoutName = xml.Eval("//style:master-page[@style:name='Standard']/@style:page-layout-name");
        const std::string props = "//style:page-layout[@style:name='" + layoutName + "']/style:page-layout-properties/@";
        EXPECT_EQ(xml.Eval(props + "fo:margin-left"), c.marginLeft);
        EXPECT_EQ(xml.Eval(props + "fo:margin-right"), c.marginRight);
    }
}

// Models no document would give: random bytes as text, attributes,
// indents and margins of any sign, tab stops anywhere, page breaks in every
// place. The writer always answers a well-formed, repeatable document.
TEST(OdtWriter, ArbitraryModelsGiveWellFormedRepeatableOutput) {
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        // The engine's sequence is fixed by the C++ standard, so the seed shown in the trace is
        // enough to build a failing model again.
        std::mt19937 rng(seed);
        // Takes a plain remainder because the standard distributions may give different numbers
        // from one library to another. The result runs from 0 to n - 1, so n must be above 0.
        auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
        // Two calls in twelve give the ends of the 32-bit range, where adding or subtracting two
        // measures would overflow 32 bits. The rest lie between -20000 and 19999, so indents and
        // margins may be negative or cross each other.
        auto measure = [&]() -> std::int32_t {
            switch (below(12)) {
                case 0: return std::numeric_limits<std::int32_t>::max();
                case 1: return std::numeric_limits<std::int32_t>::min();
                default: return below(40000) - 20000;
            }
        };
        auto paragraph = [&] {
            Paragraph p;
            p.align = static_cast<Align>(below(3));
            p.leftIndent = measure();
            p.rightIndent = measure();
            p.firstLineIndent = measure();
            p.lineSpacing = below(4) == 0 ? measure() : 240;
            // A third of the margins are 0, so paragraphs without one are mixed with those that
            // have some odd value.
            p.leftMargin = below(3) == 0 ? 0 : measure();
            p.rightMargin = below(3) == 0 ? 0 : measure();
            for (int t = below(5); t > 0; --t) {
                // Calls within braces are evaluated from left to right, which keeps the sequence
                // of random numbers, and so the model, the same under different compilers. One
                // stop in three takes any 32-bit number as its character, including ones that are
                // no Unicode character.
                p.tabs.push_back({measure(), below(2) ? TabKind::Decimal : TabKind::Ordinary,
                                  static_cast<char32_t>(below(3) == 0 ? rng() : '.')});
            }
            for (int r = below(8); r > 0; --r) {
                pfshost::Run run;
                run.kind = static_cast<RunKind>(below(5));
                if (run.kind != RunKind::Tab && run.kind != RunKind::PageBreak) {
                    // Takes the low byte of a random number, so the text may hold NUL, control
                    // characters and bytes that are not valid UTF-8. A quarter are spaces, so that
                    // runs of them are frequent.
                    for (int c = below(12); c > 0; --c) run.text += static_cast<char>(below(4) == 0 ? ' ' : rng());
                }
                run.attrs.bold = below(2);
                run.attrs.italic = below(2);
                run.attrs.underline = below(2);
                run.attrs.superscript = below(3) == 0;
                run.attrs.subscript = below(3) == 0;
                // A quarter of the sizes fall between -100 and 199, so zero and negative sizes
                // occur.
                run.attrs.size = below(4) == 0 ? below(300) - 100 : 24;
                p.runs.push_back(run);
            }
            return p;
        };
        Document doc;
        doc.facts.leftMargin = measure();
        doc.facts.rightMargin = measure();
        for (int n = below(3); n > 0; --n) doc.header.push_back(paragraph());
        for (int n = below(3); n > 0; --n) doc.footer.push_back(paragraph());
        for (int n = below(6); n > 0; --n) doc.body.push_back(paragraph());

        const std::string flat = Write(doc, true);
        EXPECT_TRUE(Xml(flat).WellFormed()) << flat;
        // Repeats the flat output, and the next line the package, which has its own zip layer that
        // must not vary either.
        EXPECT_EQ(Write(doc, true), flat);
        EXPECT_EQ(Write(doc, false), Write(doc, false));
    }
}

// OpenDocument collapses runs of white space: a run's text goes into the
// XML as it stands only where that changes nothing (no space of its own,
// nothing to escape, no spaces owed from the run before); the rest is
// split and escaped.
TEST(OdtText, ARunGoesAsItStandsOnlyWhereNothingWouldChangeIt) {
    struct Case {
        const char* what;
        bool leadingSpace;   // a space now would be one of its own
        const char* owedBy;  // text given before, which may owe spaces
        std::string text;
        bool plain;
        bool leadingSpaceAfter;
    };
    // Refusals come from a second space in a row, a space where none may stand, markup, control
    // characters, DEL and bytes past ASCII. Empty text changes nothing, so its state stays as it
    // was set. "seven.x  spaces" puts one space in byte 7 and the next in byte 8, on either side
    // of the step between two groups of eight; "eight b " fills one group exactly. In "words
    // an\x01" "d more" the literal is split so that the d is not read as part of the hex escape.
    const Case cases[] = {
        {"words and single spaces", true, "", "Some words here.", true, false},
        {"ending in a space", false, "", "ends ", true, true},
        {"a space after a character before", false, "", " after", true, false},
        {"a space at the paragraph's start", true, "", " lead", false, true},
        {"two spaces", false, "", "two  spaces", false, false},
        {"markup to escape", false, "", "a<b & c>d", false, false},
        {"a tab", false, "", "tab\there", false, false},
        {"a line end", false, "", "line\nend", false, false},
        {"past ASCII", false, "", "caf\xC3\xA9", false, false},
        {"spaces owed by the text before", false, "x  ", "y", false, false},
        {"nothing", true, "", "", true, true},
        // Past eight bytes, where they are looked at eight at a time.
        {"a long run of words", false, "", "Were then, make this of were. The number", true, false},
        {"two spaces across eight bytes", false, "", "seven.x  spaces", false, false},
        {"two spaces in the second eight", false, "", "eight by  tes", false, false},
        {"a space at the start of a long one", true, "", " a long run of words", false, false},
        {"a space after a long run that ends in one", false, "", "eight b ", true, true},
        {"markup after eight bytes", false, "", "words an&d more", false, false},
        {"a control after eight bytes", false, "", "words an\x01" "d more", false, false},
        {"DEL after eight bytes", false, "", "words an\x7F" "d more", false, false},
        {"past ASCII after eight bytes", false, "", "words in caf\xC3\xA9", false, false},
        {"a tab in the first eight", false, "", "tab\tthen more words", false, false},
    };
    // Throws away the pieces, because the text given to Add matters here just for the state it
    // leaves in the splitter.
    struct Drop final : pfshost::TextPieces {
        void Chars(std::string_view) override {}
        void Spaces(std::size_t) override {}
        void Tab() override {}
        void LineBreak() override {}
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pfshost::TextSplitter splitter(c.leadingSpace);
        Drop drop;
        // Gives the earlier text first. "x  " leaves a space owed, so even a harmless "y" cannot
        // go in as it stands after it.
        splitter.Add(c.owedBy, drop);
        // Text already in the output shows that AddPlain appends when it accepts a run and writes
        // nothing at all when it refuses.
        std::string xml = "<kept/>";
        EXPECT_EQ(splitter.AddPlain(c.text, xml), c.plain);
        EXPECT_EQ(xml, c.plain ? "<kept/>" + c.text : "<kept/>");
        // After a refusal the text still has to be split by other means, so the state is compared
        // just for runs that were taken.
        if (c.plain) {
            EXPECT_EQ(splitter.LeadingSpace(), c.leadingSpaceAfter);
        }
    }
}

}  // namespace

// A document whose every paragraph has a style of its own keeps the table
// of styles bounded, and every paragraph still names a style that exists
// (the first, past the bound).
TEST(OdtWriter, StylesStayBoundedWhateverTheDocument) {
    // Read from the class itself, so the test follows the bound if it changes.
    constexpr std::size_t kMax = pfshost::ParagraphStyles::kMaxStyles;
    Document doc;
    for (std::size_t i = 0; i < kMax + 100; ++i) {
        Paragraph p = Para({Text("x")});
        // An indent one twip larger than the paragraph before makes each of these a style of its
        // own, 100 more than the table may hold.
        p.leftIndent = static_cast<std::int32_t>(i);
        doc.body.push_back(p);
    }
    const Xml xml(Write(doc, true));
    ASSERT_TRUE(xml.WellFormed());
    // The bound applies to the styles alone; the next check sees that no paragraph was lost to it.
    EXPECT_EQ(xml.Count("//office:automatic-styles/style:style[@style:family='paragraph' and starts-with(@style:name, 'P')]"),
              kMax);
    EXPECT_EQ(xml.Count("//office:text/text:p"), kMax + 100);
    // The first paragraph's style, and the one the paragraphs past the
    // bound take.
    EXPECT_EQ(xml.Count("//office:text/text:p[@text:style-name='P1']"), 1 + 100);
    // The last style that fits belongs to the one paragraph that made it, so the paragraphs past
    // the bound fall back to P1 and not to the newest style.
    EXPECT_EQ(xml.Count("//office:text/text:p[@text:style-name='P" + std::to_string(kMax) + "']"), 1);
}

// An output that refuses bytes after the first few thousand, at any point
// of the package or the flat file: the writer says so (and neither hangs
// nor leaves its deflating thread behind).
TEST(OdtWriter, AnOutputThatFillsUpIsReported) {
    // Memory that may be sought in, like a file, up to room bytes.
    class Limited final : public std::streambuf {
    public:
        explicit Limited(std::size_t room) : room_(room) {}

    protected:
        // The buffer sets up no put area, so single characters arrive here and are handed on to
        // xsputn, which keeps the check against room in one place. For eof there is nothing to
        // write, and not_eof reports success.
        int_type overflow(int_type c) override {
            if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
            const char ch = traits_type::to_char_type(c);
            return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            const auto count = static_cast<std::size_t>(n);
            // A write that would go past room stores nothing and returns 0, and the stream then
            // sets its badbit. One that ends exactly at room is accepted.
            if (at_ + count > room_) return 0;
            // After a seek back, a write replaces what is there and grows the data just by the
            // part past its end: with 100 bytes held and the position at 90, writing 20 gives 110.
            if (data_.size() < at_ + count) data_.resize(at_ + count);
            data_.replace(at_, count, s, count);
            at_ += count;
            return n;
        }
        pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
            // Turns the three directions into an offset from the beginning, so that seekpos alone
            // decides what is a valid position.
            const off_type base = dir == std::ios_base::beg   ? 0
                                  : dir == std::ios_base::cur ? static_cast<off_type>(at_)
                                                              : static_cast<off_type>(data_.size());
            return seekpos(pos_type(base + off), std::ios_base::out);
        }
        pos_type seekpos(pos_type to, std::ios_base::openmode) override {
            const off_type where = to;
            // The end itself is a valid position, as the next write appends there. Anything before
            // the start or past the end gives -1, the failure value of stream seeks, and leaves
            // the position as it was.
            if (where < 0 || static_cast<std::size_t>(where) > data_.size()) return pos_type(off_type(-1));
            at_ = static_cast<std::size_t>(where);
            return to;
        }

    private:
        std::size_t room_;
        std::string data_;
        std::size_t at_ = 0;
    };
    Document doc = Letter();
    // Makes the output long enough for the limits of a third and two thirds to fall well inside
    // it, after many writes have succeeded.
    for (int i = 0; i < 2000; ++i) doc.body.push_back(Para({Text("A paragraph of some length " + std::to_string(i))}));
    for (const bool flat : {false, true}) {
        // The length measured here holds for the later writes because the same model gives the
        // same bytes each time.
        const std::size_t whole = Write(doc, flat).size();
        // Room for none of it, a third, two thirds, all but the last byte.
        for (const std::size_t room : {std::size_t{10}, whole / 3, whole * 2 / 3, whole - 1}) {
            SCOPED_TRACE(std::string(flat ? "flat" : "package") + ", room " + std::to_string(room) + " of " +
                         std::to_string(whole));
            Limited buffer(room);
            // The stream does not throw on its own by default, so the WriteError expected below
            // has to come from the writer noticing that the stream has failed.
            std::ostream out(&buffer);
            EXPECT_THROW(pfshost::WriteOdt(doc, out, flat, {}), pfshost::WriteError);
        }
        // Room for exactly the whole output must be enough. Together with the failure at whole - 1
        // this shows that the error comes from the missing byte and not from the kind of buffer.
        Limited exact(whole);
        std::ostream out(&exact);
        EXPECT_NO_THROW(pfshost::WriteOdt(doc, out, flat, {}));
    }
}
