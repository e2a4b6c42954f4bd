// The EPUB writer over hand-made paragraphs, its book read back with
// libzip: where content documents begin (page breaks, size, and the bound
// on their number), what the spine and the navigation list, the classes the
// runs and lines take, and XHTML that parses whatever the text holds.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <zip.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/writers/epub/epub_writer.h"

namespace {

using pfshost::Block;
using pfshost::Paragraph;
using pfshost::Run;
using pfshost::RunKind;

// Kinds such as PageBreak and Tab are made with the text left empty.
Run R(RunKind kind, std::string text = {}, bool bold = false) {
    Run r;
    r.kind = kind;
    r.text = std::move(text);
    r.attrs.bold = bold;
    return r;
}

Paragraph P(std::vector<Run> runs) {
    Paragraph p;
    p.runs = std::move(runs);
    return p;
}

// One call of the writer's Put: the part of the page a paragraph belongs to, and the paragraph.
struct Item {
    Block block;
    Paragraph p;
};

// The book's entries in their order, each with its bytes.
struct Entry {
    std::string name, data;
};

// Takes the items by value because their paragraphs are moved into the writer. Begin comes first,
// then the items in the order given, then End with the same facts. The file name holds markup
// characters, so wherever the writer puts it in XML it must be escaped for the parts to parse.
std::vector<Entry> Book(std::vector<Item> items, bool commands = true) {
    std::ostringstream out;
    pfshost::ConvertOptions options;
    options.commands = commands;
    auto writer = pfshost::MakeEpubWriter(out, options);
    pfshost::DocumentFacts facts;
    facts.fileName = "t<&>.pfs";
    writer->Begin(facts);
    for (Item& i : items) writer->Put(i.block, std::move(i.p));
    writer->End(facts);
    const std::string bytes = out.str();

    std::vector<Entry> entries;
    zip_error_t error;
    zip_error_init(&error);
    // With 0 for freep libzip neither copies nor frees the buffer, so bytes has to live until the
    // archive is discarded.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    // ZIP_CHECKCONS makes the open fail when the archive's headers disagree with each other, which
    // a plain open could let pass.
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (archive == nullptr) {
        // ADD_FAILURE and a return stand in for ASSERT, which cannot be used in a function that
        // returns a value.
        ADD_FAILURE() << "the book is no zip";
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        // A failed stat and a failed open both end as a null file, so st is read below only once
        // it has been filled in.
        zip_file_t* file = zip_stat_index(archive, index, 0, &st) == 0 ? zip_fopen_index(archive, index, 0) : nullptr;
        if (file == nullptr) {
            ADD_FAILURE() << "cannot open entry " << i;
            continue;
        }
        // The name is copied because st.name points into memory of the archive, which is gone
        // after zip_discard. The data is sized to the uncompressed length before the read fills
        // it.
        Entry e{st.name, std::string(static_cast<std::size_t>(st.size), '\0')};
        if (zip_fread(file, e.data.data(), st.size) != static_cast<zip_int64_t>(st.size))
            ADD_FAILURE() << "cannot read " << e.name;
        zip_fclose(file);
        entries.push_back(std::move(e));
    }
    // Closes the archive without writing anything back and frees the source along with it.
    zip_discard(archive);
    return entries;
}

// Moves on by one character after a match, so overlapping matches would each count.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Without a recover option libxml2 returns a null document for XML that is not well formed, and
// xmlFreeDoc accepts null. NONET keeps the parser from fetching anything over the network.
bool Parses(const std::string& xml) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "t.xhtml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlFreeDoc(doc);
    return doc != nullptr;
}

// The pointer goes into book, so it holds only as long as that vector lives unchanged.
const Entry* Find(const std::vector<Entry>& book, const std::string& name) {
    for (const Entry& e : book)
        if (e.name == name) return &e;
    return nullptr;
}

// The paragraphs of each content document, in order.
std::vector<std::size_t> Sections(const std::vector<Entry>& book) {
    std::vector<std::size_t> paragraphs;
    for (const Entry& e : book) {
        // Entries are taken in archive order, so the counts come out in the order the documents
        // were written.
        if (e.name.rfind("OEBPS/sections/", 0) != 0) continue;
        EXPECT_TRUE(Parses(e.data)) << e.name;
        // The space in "<p " keeps other elements whose names begin with p out of the count; it
        // relies on paragraphs being written with an attribute, as in <p class="para1">.
        paragraphs.push_back(Count(e.data, "<p "));
    }
    return paragraphs;
}

struct SectionCase {
    const char* what;
    std::vector<Item> items;
    std::vector<std::size_t> paragraphs;   // of each content document
    bool commands = true;
};

std::vector<Item> Repeat(std::size_t n, const Paragraph& p) { return std::vector<Item>(n, Item{Block::Body, p}); }

TEST(EpubWriter, ContentDocumentsBeginAtPageBreaksAndPastTheirSize) {
    const Paragraph broken = P({R(RunKind::PageBreak), R(RunKind::Text, "x")});
    const Paragraph mebibyte = P({R(RunKind::Text, std::string(std::size_t{1} << 20, 'w'))});
    // For 1100 paragraphs that each open with a page break: the first break begins nothing, so
    // 1024 documents hold one paragraph each and the last takes the other 1100 - 1024 = 76.
    std::vector<std::size_t> bounded(1024, 1);
    bounded.push_back(76);
    // In the first case "a" stands alone, x and c share the second document, and the break after c
    // waits until d opens the third: 1, 2, 1. The footer is put before the body yet counts in the
    // last document, so the writer has to hold it back. Four paragraphs of 1 MiB plus their markup
    // pass 4 MiB, so the fifth begins a new document: 4, 2.
    const SectionCase cases[] = {
        {"a page break begins a document; one at the paragraph's end waits for the next",
         {{Block::Body, P({R(RunKind::Text, "a")})},
          {Block::Body, broken},
          {Block::Body, P({R(RunKind::Text, "c"), R(RunKind::PageBreak)})},
          {Block::Body, P({R(RunKind::Text, "d")})}},
         {1, 2, 1}},
        {"a page break before any text begins none", {{Block::Body, broken}}, {1}},
        {"a page break with nothing after it still makes a page of the last document",
         {{Block::Body, P({R(RunKind::Text, "a"), R(RunKind::PageBreak)})}},
         {1, 1}},
        {"header and footer lines stand in the first and last", {{Block::Header, P({R(RunKind::Text, "h")})},
          {Block::Footer, P({R(RunKind::Text, "f")})}, {Block::Body, P({})}, {Block::Body, broken}},
         {2, 2}},
        {"past a thousand page breaks the pages stay in the last document", Repeat(1100, broken), bounded},
        {"past 4 MiB a document ends at the next paragraph", Repeat(6, mebibyte), {4, 2}},
        {"paragraphs of nothing but the commands left out still make a page",
         {{Block::Body, P({R(RunKind::Command, "*x*")})}, {Block::Body, P({R(RunKind::Command, "*y*")})}},
         {1},
         false},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Entry> book = Book(c.items, c.commands);
        // The lines below read book[0], so a book that could not be opened, which comes back
        // empty, must stop here.
        ASSERT_GE(book.size(), 2u);
        EXPECT_EQ(book[0].name, "mimetype");
        const std::vector<std::size_t> paragraphs = Sections(book);
        EXPECT_EQ(paragraphs, c.paragraphs);
        const Entry* opf = Find(book, "OEBPS/content.opf");
        const Entry* nav = Find(book, "OEBPS/toc.xhtml");
        ASSERT_TRUE(opf && nav);
        EXPECT_TRUE(Parses(opf->data) && Parses(nav->data));
        EXPECT_EQ(Count(opf->data, "<itemref "), paragraphs.size());
        EXPECT_EQ(Count(nav->data, "<li>"), paragraphs.size());
        // In order: the last document is the spine's last.
        char last[64];
        // The number is padded to at least four digits: three documents give section0003, and 1025
        // give section1025. Including the closing spine tag in the search makes this the last
        // itemref.
        std::snprintf(last, sizeof last, "idref=\"section%04zu\"/></spine>", paragraphs.size());
        EXPECT_NE(opf->data.find(last), std::string::npos);
    }
}

// The page that a page break at the body's end starts takes the last
// paragraph's properties, as the OpenDocument output lays it out, whether
// or not a line was written before it.
TEST(EpubWriter, APageBreakAtTheEndStartsAPageInTheLastParagraphsStyle) {
    Paragraph centred = P({R(RunKind::PageBreak)});
    centred.align = pfshost::Align::Centre;
    const struct {
        const char* what;
        std::vector<Item> items;
    } cases[] = {
        {"nothing written before it", {{Block::Body, centred}}},
        {"a header line before it", {{Block::Header, P({R(RunKind::Text, "h")})}, {Block::Body, centred}}},
        {"text before it", {{Block::Body, P({R(RunKind::Text, "a")})}, {Block::Body, centred}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Entry> book = Book(c.items);
        const Entry* css = Find(book, "OEBPS/styles/stylesheet.css");
        ASSERT_TRUE(css);
        // The search begins after the class name because the class number depends on how many
        // styles came before it. The two declarations must stand alone and in this order for the
        // text to match.
        EXPECT_NE(css->data.find(" {\n  text-align: center;\n  page-break-before: always;\n}"), std::string::npos)
            << css->data;
    }
}

TEST(EpubWriter, RunsAndLinesTakeClassesOfTheirStyles) {
    // The two bold runs share a style, and so do the tab and the x, which makes two spans of four
    // runs. The footer is given before the body but expects para3 while the empty body line has
    // para2, so classes are numbered in the order the lines are written.
    const std::vector<Entry> book = Book({
        {Block::Header, P({R(RunKind::Text, "Head")})},
        {Block::Footer, P({R(RunKind::Text, "Foot")})},
        {Block::Body, P({R(RunKind::Text, "<&>\x01", true), R(RunKind::Text, "  two", true), R(RunKind::Tab),
                         R(RunKind::Text, "x")})},
        {Block::Body, P({})},
    });
    const Entry* section = Find(book, "OEBPS/sections/section0001.xhtml");
    const Entry* css = Find(book, "OEBPS/styles/stylesheet.css");
    ASSERT_TRUE(section && css);
    const std::string& x = section->data;
    EXPECT_TRUE(Parses(x));
    // Header first (with room below it), footer last (room above), runs of
    // one style in one span, repeated spaces and the tab kept as no-break
    // spaces, an empty line not empty.
    const std::string nbsp = "\xC2\xA0";
    EXPECT_LT(x.find(">Head<"), x.find("&gt;\xEF\xBF\xBD"));
    EXPECT_LT(x.find("&gt;\xEF\xBF\xBD"), x.find(">Foot<"));
    // The control byte becomes U+FFFD. Of the two spaces the first stays an ordinary space and the
    // second becomes a no-break space.
    EXPECT_NE(x.find("&lt;&amp;&gt;\xEF\xBF\xBD " + nbsp + "two</span>"), std::string::npos);
    EXPECT_NE(x.find("two</span><span class=\"span1\">" + nbsp + "x</span>"), std::string::npos) << x;
    EXPECT_NE(x.find("<p class=\"para2\">" + nbsp + "</p>"), std::string::npos) << x;
    EXPECT_NE(x.find("<p class=\"para1\"><span class=\"span1\">Head</span></p>"), std::string::npos) << x;
    // 0.1667in is 12 / 72 of an inch, the height of one 12 point line.
    EXPECT_NE(css->data.find(".para1 {\n  margin-bottom: 0.1667in;\n}"), std::string::npos) << css->data;
    EXPECT_NE(css->data.find(".span2 {\n  font-family: 'Courier New', monospace;\n  font-size: 12.0000pt;\n"
                             "  font-weight: bold;\n}"),
              std::string::npos)
        << css->data;
    EXPECT_NE(x.find("<p class=\"para3\"><span class=\"span1\">Foot</span></p>"), std::string::npos) << x;
    EXPECT_NE(css->data.find(".para3 {\n  margin-top: 0.1667in;\n}"), std::string::npos) << css->data;
}

}  // namespace
