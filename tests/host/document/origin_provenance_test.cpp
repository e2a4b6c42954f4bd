// Where a document lay inside a disk image or archive, as every output
// with room for metadata records it: the items themselves, and the same
// items read back from each format by a real parser (libxml2 for ODF,
// HTML and the EPUB package, libzip for the book), whatever bytes the
// names inside the image hold.
#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/document/provenance.h"
#include "pfshost/convert.h"
#include "support/docbuilder.h"

namespace {

using pfshost::ContainerLevel;
using pfshost::Format;
using pfshost::ProvenanceItem;
using pfshost::SourceOrigin;
using Type = ProvenanceItem::Type;

struct Expected {
    std::string name, value;
    Type type;
};

// A live file of a FAT floppy, its time kept as FAT keeps it (local).
SourceOrigin FloppyFile() {
    SourceOrigin o;
    // Levels run from the outermost container inwards, here with just one. Its hash is given, so
    // it gets an item of its own.
    o.levels = {ContainerLevel{"disks/floppy.img", "raw", std::string(64, 'a')}};
    o.fileSystem = "fat12";
    o.path = {"LETTERS", "MEMO.DOC"};
    o.address = 1234;
    o.size = 2048;
    // The flag marks a local time: the value is written without a zone, and a separate item says
    // local.
    o.modified = {"1991-03-04T10:15:30", true};
    return o;
}

// A deleted member of a zip on the second partition of a hard disk, its
// short name's first letter lost.
SourceOrigin DeletedInNestedArchive() {
    SourceOrigin o;
    // The second level is written as source-container-2. Its empty hash gives no item, just as the
    // empty file system below gives none.
    o.levels = {ContainerLevel{"hd.img", "raw", "ff00"}, ContainerLevel{"OLD/ARCHIVE.ZIP", "zip", ""}};
    o.fileSystem = "";
    o.partition = 1;
    o.partitionOffset = 32256;
    o.path = {"_EPORT.DOC"};
    o.address = 3;
    o.size = 700;
    // Not local and without an offset, so a Z is added when it is written. The created time below
    // already ends in +01:00 and is written unchanged.
    o.modified = {"2001-12-31T23:59:59", false};
    o.created = {"2001-12-30T08:00:00+01:00", false};
    o.deleted = true;
    o.nameGuessed = true;
    return o;
}

SourceOrigin Carved() {
    SourceOrigin o;
    o.levels = {ContainerLevel{"raw.bin", "raw", ""}};
    o.carved = true;
    // 512 * 37 is 18944, the offset expected in the items.
    o.carvedOffset = 512 * 37;
    o.size = 900;
    return o;
}

struct Case {
    const char* what;
    SourceOrigin origin;
    std::vector<Expected> items;
};

// Items are compared by position, so their order is checked as well as their content. Facts that
// an origin does not have are missing from the list instead of being empty; source-deleted is
// there in each case, true or false.
TEST(OriginProvenance, ItemsNameEveryLevelAndFact) {
    const Case cases[] = {
        {"floppy file", FloppyFile(),
         {{"source-container", "disks/floppy.img", Type::String},
          {"source-container-type", "raw", Type::String},
          {"source-container-sha256", std::string(64, 'a'), Type::String},
          {"source-file-system", "fat12", Type::String},
          {"source-path", "LETTERS/MEMO.DOC", Type::String},
          {"source-address", "1234", Type::Number},
          {"source-entry-size", "2048", Type::Number},
          {"source-modified", "1991-03-04T10:15:30", Type::String},
          {"source-modified-time-zone", "local", Type::String},
          {"source-deleted", "false", Type::Boolean}}},
        {"deleted member of a nested archive", DeletedInNestedArchive(),
         {{"source-container", "hd.img", Type::String},
          {"source-container-type", "raw", Type::String},
          {"source-container-sha256", "ff00", Type::String},
          {"source-container-2", "OLD/ARCHIVE.ZIP", Type::String},
          {"source-container-2-type", "zip", Type::String},
          {"source-partition", "1", Type::Number},
          {"source-partition-offset", "32256", Type::Number},
          {"source-path", "_EPORT.DOC", Type::String},
          {"source-address", "3", Type::Number},
          {"source-entry-size", "700", Type::Number},
          {"source-modified", "2001-12-31T23:59:59Z", Type::String},
          {"source-created", "2001-12-30T08:00:00+01:00", Type::String},
          {"source-deleted", "true", Type::Boolean},
          {"source-name-guessed", "true", Type::Boolean}}},
        {"carved", Carved(),
         {{"source-container", "raw.bin", Type::String},
          {"source-container-type", "raw", Type::String},
          {"source-entry-size", "900", Type::Number},
          {"source-deleted", "false", Type::Boolean},
          {"source-carved", "true", Type::Boolean},
          {"source-carved-offset", "18944", Type::Number}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ProvenanceItem> items = pfshost::OriginProvenance(c.origin);
        // Must stop the test when the counts differ, since the loop below indexes both lists up to
        // the size of the first.
        ASSERT_EQ(items.size(), c.items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].name, c.items[i].name);
            EXPECT_EQ(items[i].value, c.items[i].value) << c.items[i].name;
            EXPECT_EQ(items[i].type, c.items[i].type) << c.items[i].name;
        }
    }
}

// Names inside an image may hold anything: markup, quotes, controls,
// bytes that are no UTF-8.  Each format carries what it can and the
// exact bytes beside it.
SourceOrigin Hostile() {
    // The container's name has markup and quotes but is valid text. The path also has a control
    // byte that XML 1.0 forbids and 0xFF, which never occurs in UTF-8, so it cannot be carried
    // exactly as text and needs its bytes in hex.
    SourceOrigin o = FloppyFile();
    o.levels[0].name = "a<b>&\"c\".img";
    o.path = {"D<&\"", std::string("x\x01y\xff\n.DOC")};
    return o;
}

// U+FFFD in UTF-8, which the parsers give back in place of 0x01 and of 0xFF. It has to stay above
// the map that uses it, because objects in one source file are initialised in the order they are
// defined.
const std::string kReplacement = "\xEF\xBF\xBD";
// What a parser reads back of the hostile names.
const std::map<std::string, std::string> kHostileRead = {
    {"source-container", "a<b>&\"c\".img"},
    {"source-path", "D<&\"/x" + kReplacement + "y" + kReplacement + "\n.DOC"},
    {"source-path-hex", "443c26222f780179ff0a2e444f43"},
    {"source-modified", "1991-03-04T10:15:30"},
    {"source-modified-time-zone", "local"},
    {"source-name", "LETTER.DOC"},
};

// Converts the same small memo under the same name each time, so outputs differ only by format and
// origin.
std::string Convert(Format format, const std::optional<SourceOrigin>& origin) {
    pfstest::WriteDoc w;
    w.docType = 2;
    w.body = pfstest::B("\rA memo.\r\x0e");
    const pfstest::Bytes doc = w.Build();
    pfshost::ConvertOptions o;
    o.format = format;
    o.origin = origin;
    std::ostringstream s;
    const auto r = pfshost::ConvertBytes(doc, "LETTER.DOC", s, o);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns a string.
    EXPECT_TRUE(r.Ok()) << r.message;
    return s.str();
}

// xmlGetProp returns a copy that the caller has to free, so the text is copied into a string
// first. A missing attribute gives null and reads as empty.
std::string Property(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::string Content(xmlNodePtr node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// Every element of the tree named element: its name attribute (or, for
// ODF's user-defined items, meta:name) to its value.
void Collect(xmlNodePtr node, const std::string& element, bool valueInText, std::map<std::string, std::string>& out) {
    // The loop goes along the siblings and the recursion down into the children. A node without
    // children passes null, which ends the recursion at once.
    for (xmlNodePtr n = node; n != nullptr; n = n->next) {
        // libxml2 keeps a namespace prefix apart from the name, so user-defined also matches
        // meta:user-defined.
        if (n->type == XML_ELEMENT_NODE && element == reinterpret_cast<const char*>(n->name)) {
            const std::string name = Property(n, "name");
            // Elements without a name, such as a meta that only gives the charset, are passed
            // over. If a name comes twice, the later value wins.
            if (!name.empty()) out[name] = valueInText ? Content(n) : Property(n, "content");
        }
        Collect(n->children, element, valueInText, out);
    }
}

std::map<std::string, std::string> ReadXml(const std::string& bytes, const std::string& element, bool valueInText) {
    std::map<std::string, std::string> items;
    // The parser is not told to recover, so a raw control byte or an unescaped & in the output
    // gives null here and fails the test.
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "t.xml", nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr) << "not well-formed XML";
    if (doc == nullptr) return items;
    Collect(xmlDocGetRootElement(doc), element, valueInText, items);
    xmlFreeDoc(doc);
    return items;
}

std::map<std::string, std::string> ReadHtml(const std::string& bytes) {
    std::map<std::string, std::string> items;
    // Unlike the XML parser, this one repairs faulty markup, and its messages are turned off. The
    // real check is therefore on the values collected, not on getting a document.
    htmlDocPtr doc = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "t.html", "UTF-8",
                                    HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    EXPECT_NE(doc, nullptr);
    if (doc == nullptr) return items;
    Collect(xmlDocGetRootElement(doc), "meta", false, items);
    xmlFreeDoc(doc);
    return items;
}

// The EPUB's package document.
std::string PackageOf(const std::string& book) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads straight from book, which has to live
    // until the archive is closed.
    zip_source_t* source = zip_source_buffer_create(book.data(), book.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (archive == nullptr) return "";
    std::string text;
    zip_stat_t st;
    if (zip_stat(archive, "OEBPS/content.opf", 0, &st) == 0) {
        zip_file_t* file = zip_fopen(archive, "OEBPS/content.opf", 0);
        text.resize(static_cast<std::size_t>(st.size));
        // A file that cannot be opened or gives fewer bytes than its stated size leaves the text
        // empty, which the caller takes as no package found.
        if (file == nullptr || zip_fread(file, text.data(), st.size) != static_cast<zip_int64_t>(st.size)) text.clear();
        if (file != nullptr) zip_fclose(file);
    }
    zip_close(archive);
    return text;
}

TEST(OriginProvenance, EveryMetadataFormatCarriesHostileNamesSafely) {
    struct Reading {
        Format format;
        std::map<std::string, std::string> items;
    };
    const std::optional<SourceOrigin> origin = Hostile();
    // The book is a zip, so its package document is taken out first and then read as XML like the
    // flat ODF.
    const std::string epubPackage = PackageOf(Convert(Format::Epub, origin));
    ASSERT_FALSE(epubPackage.empty()) << "no package document in the book";
    const Reading readings[] = {
        {Format::Fodt, ReadXml(Convert(Format::Fodt, origin), "user-defined", true)},
        {Format::Html, ReadHtml(Convert(Format::Html, origin))},
        {Format::Epub, ReadXml(epubPackage, "meta", false)},
    };
    for (const Reading& r : readings) {
        SCOPED_TRACE(std::string(pfshost::FormatName(r.format)));
        // Only the items in the map are looked up, so a format may hold further metadata without
        // failing here.
        for (const auto& [name, value] : kHostileRead) {
            const auto found = r.items.find(name);
            // Has to be fatal, since the next line reads through the iterator.
            ASSERT_NE(found, r.items.end()) << name;
            EXPECT_EQ(found->second, value) << name;
        }
        EXPECT_EQ(r.items.count("source-container-hex"), 0u) << "a plain name needs no hex";
    }
}

TEST(OriginProvenance, TheTraceOpensWithTheOrigin) {
    const std::string trace = Convert(Format::Json, Hostile());
    // The name's own newline is escaped as \n in JSON, so the first real newline is the end of the
    // opening line.
    const std::string open = trace.substr(0, trace.find('\n'));
    const std::string expected =
        ",\"origin\":{\"source-container\":\"a<b>&\\\"c\\\".img\",\"source-container-type\":\"raw\","
        "\"source-container-sha256\":\"" + std::string(64, 'a') + "\",\"source-file-system\":\"fat12\","
        "\"source-path\":\"D<&\\\"/x\\u0001y\xEF\xBF\xBD\\n.DOC\",\"source-path-hex\":\"443c26222f780179ff0a2e444f43\","
        "\"source-address\":1234,\"source-entry-size\":2048,\"source-modified\":\"1991-03-04T10:15:30\","
        "\"source-modified-time-zone\":\"local\",\"source-deleted\":false}}";
    EXPECT_NE(open.find(expected), std::string::npos) << open;
}

// The same memo without an origin must show neither an item nor an empty origin object.
TEST(OriginProvenance, WithoutAnOriginNothingIsAdded) {
    for (const Format format : {Format::Fodt, Format::Html, Format::Json}) {
        SCOPED_TRACE(std::string(pfshost::FormatName(format)));
        const std::string out = Convert(format, std::nullopt);
        EXPECT_EQ(out.find("source-container"), std::string::npos);
        EXPECT_EQ(out.find("origin"), std::string::npos);
    }
}

}  // namespace
