// Whole conversions through the loaded module: every kind converts, a
// document without its end-of-text byte is flagged, and failures say which
// file and why.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "host/convert/conversion.h"
#include "host/input/hostfile.h"
#include "host/platform/digest.h"
#include "host/writers/held_output.h"
#include "host/writers/odf/odt_writer.h"
#include "pfshost/convert.h"
#include "support/counting_input.h"
#include "support/documents.h"
#include "support/temporary_limit.h"

namespace {

using pfstest::Bytes;

using pfstest::WriteDocument;

Bytes FirstChoice(char version, Bytes body) {
    return pfstest::FirstChoiceDocument(version, std::move(body), {"Top", "", "Bottom", ""});
}

pfshost::ConvertResult Convert(const Bytes& doc, std::string& out, pfshost::Format format = pfshost::Format::Text) {
    pfshost::ConvertOptions o;
    o.format = format;
    std::ostringstream s;
    auto r = pfshost::ConvertBytes(doc, "doc.pfs", s, o);
    out = s.str();
    return r;
}

struct KindCase {
    const char* what;
    Bytes doc;
    const char* kind;
    const char* text;   // expected text output
};

TEST(Convert, EveryKindConverts) {
    const KindCase cases[] = {
        {"PFS: WRITE A", WriteDocument(1, pfstest::B("\rHello there.\r\x0e"), {"Head", "", "Foot", ""}), "PFS: WRITE A",
         "Head\n\nHello there.\n\nFoot\n"},
        {"PFS: WRITE B", WriteDocument(2, pfstest::B("\rB text\r\x0e")), "PFS: WRITE B", "B text\n"},
        {"IBM Writing Assistant", WriteDocument(3, pfstest::B("\r72\x1c\r\x0e")), "IBM Writing Assistant", "72\u00B0\n"},
        {"Professional Write 1", WriteDocument(4, pfstest::B("\x01One\x01\x0e")), "Professional Write 1", "One\n"},
        {"Professional Write 2", WriteDocument(5, pfstest::B("\x01Two\x01\x0e")), "Professional Write 2", "Two\n"},
        {"First Choice 2.0", FirstChoice('2', pfstest::B("Fc two\x0c\x0e")), "PFS: First Choice 2.0",
         "Top\n\nFc two\n\nBottom\n"},
        {"First Choice 3.0", FirstChoice('3', Bytes{0x50, 0x01, 'F', 'c', '3', 0x0D, 0x0E}), "PFS: First Choice 3.0",
         "Top\n\nFc3\n\nBottom\n"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        const auto r = Convert(c.doc, out);
        ASSERT_TRUE(r.Ok()) << r.message;
        EXPECT_TRUE(r.warnings.empty()) << (r.warnings.empty() ? "" : r.warnings.front());
        ASSERT_TRUE(r.kind.has_value());
        EXPECT_EQ(r.kind->kindName, c.kind);
        EXPECT_EQ(out, c.text);
        EXPECT_FALSE(r.facts.truncated);
    }
}

struct TruncCase {
    const char* what;
    Bytes doc;
    bool truncated;
};

TEST(Convert, FlagsADocumentWithoutItsEndOfText) {
    const Bytes full = WriteDocument(1, pfstest::B("\rSome text here.\rMore.\r\x0e"));
    const Bytes fc3 = FirstChoice('3', Bytes{0x50, 0x01, 'A', 0x0D, 0x0E});
    const TruncCase cases[] = {
        {"complete", full, false},
        {"last byte cut", pfstest::Truncate(full, full.size() - 1), true},
        {"cut inside the text", pfstest::Truncate(full, 1030), true},
        {"cut at the start of the text region", pfstest::Truncate(full, 1024), true},
        {"no text region at all", pfstest::Truncate(full, 700), true},
        {"end-of-text followed by more bytes", pfstest::operator+(full, pfstest::B("garbage")), false},
        {"First Choice 3.0 complete", fc3, false},
        {"First Choice 3.0 cut", pfstest::Truncate(fc3, fc3.size() - 1), true},
        {"First Choice 2.0 body of attribute bytes only", FirstChoice('2', Bytes{0xC1, 0x02}), true},
    };
    for (const TruncCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        const auto r = Convert(c.doc, out);
        ASSERT_TRUE(r.Ok()) << r.message;
        EXPECT_EQ(r.facts.truncated, c.truncated);
        bool warned = false;
        for (const auto& w : r.warnings) warned = warned || w.find("looks truncated") != std::string::npos;
        EXPECT_EQ(warned, c.truncated);
        if (c.truncated) {
            EXPECT_NE(r.warnings.front().find("doc.pfs"), std::string::npos);
        }
    }
}

// A conversion through ConvertSource, with the module's reads of the input
// counted.
struct Counted {
    pfshost::ConvertResult result;
    std::string out;
    std::uint64_t reads = 0;
};

Counted ConvertCounted(const Bytes& doc, pfshost::Format format, pfshost::ConvertOptions o = {}) {
    pfshost::MemoryInput in(doc);
    o.format = format;
    std::ostringstream s;
    Counted c;
    c.result = pfshost::ConvertSource(in, "doc.pfs", s, o, nullptr);
    c.out = s.str();
    c.reads = in.reads;
    return c;
}

std::string DigestOf(const Bytes& doc) {
    pfshost::Sha256 d;
    EXPECT_TRUE(d.Update(std::string_view(reinterpret_cast<const char*>(doc.data()), doc.size())));
    return d.Hex();
}

std::string Meta(const char* name, const std::string& content) {
    return std::string("<meta name=\"") + name + "\" content=\"" + content + "\">";
}

using pfstest::CountingInput;

struct Traced {
    pfshost::ConvertResult result;
    std::string out;
    std::uint64_t bytesRead = 0;
};

// doc to format, into a temporary file when rewrite allows it to be written
// again in place, else into memory as a caller's stream.
Traced ConvertInto(const Bytes& doc, pfshost::Format format, pfshost::OutputRewrite rewrite) {
    CountingInput in(doc);
    pfshost::ConvertOptions o;
    o.format = format;
    Traced t;
    if (rewrite == pfshost::OutputRewrite::InPlace) {
        const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                           ("pfs-in-place-" + std::to_string(::getpid()) + ".jsonl");
        {
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            t.result = pfshost::ConvertSource(in, "doc.pfs", file, o, nullptr, "the output", rewrite);
        }
        std::ifstream back(path, std::ios::binary);
        t.out.assign(std::istreambuf_iterator<char>(back), {});
        std::filesystem::remove(path);
    } else {
        std::ostringstream s;
        t.result = pfshost::ConvertSource(in, "doc.pfs", s, o, nullptr, "the output", rewrite);
        t.out = s.str();
    }
    t.bytesRead = in.bytesRead;
    return t;
}

// HTML's head says whether the document looks truncated and gives its
// digest, which only the whole reading tells; the page is written from one
// reading of the module, as text is, and EPUB's digest comes from its one
// reading too; so are ODT and FODT, whose styles and metadata come before
// their text.
TEST(Convert, HtmlOdfAndEpubReadTheDocumentOnceAsTextDoes) {
    const Bytes full = WriteDocument(1, pfstest::B("\rSome text here.\rMore.\r\x0e"));
    const Bytes cut = pfstest::Truncate(full, full.size() - 1);
    for (const auto& [doc, truncated] : {std::pair{full, false}, std::pair{cut, true}}) {
        SCOPED_TRACE(truncated ? "cut" : "complete");
        const Counted text = ConvertCounted(doc, pfshost::Format::Text);
        const Counted html = ConvertCounted(doc, pfshost::Format::Html);
        const Counted epub = ConvertCounted(doc, pfshost::Format::Epub);
        ASSERT_TRUE(html.result.Ok()) << html.result.message;
        ASSERT_TRUE(epub.result.Ok()) << epub.result.message;
        EXPECT_EQ(html.reads, text.reads);
        EXPECT_EQ(epub.reads, text.reads);
        // Nor is the input read again for the digest after the module.
        const std::uint64_t textBytes = ConvertInto(doc, pfshost::Format::Text, pfshost::OutputRewrite::None).bytesRead;
        EXPECT_LT(ConvertInto(doc, pfshost::Format::Html, pfshost::OutputRewrite::None).bytesRead, textBytes + doc.size());
        EXPECT_LT(ConvertInto(doc, pfshost::Format::Epub, pfshost::OutputRewrite::None).bytesRead, textBytes + doc.size());
        EXPECT_NE(html.out.find(Meta("source-sha256", DigestOf(doc))), std::string::npos) << html.out;
        EXPECT_NE(html.out.find(Meta("source-truncated", truncated ? "true" : "false")), std::string::npos);
        EXPECT_EQ(epub.result.facts.sha256, DigestOf(doc));
        for (const pfshost::Format format : {pfshost::Format::Odt, pfshost::Format::Fodt}) {
            const Counted odf = ConvertCounted(doc, format);
            ASSERT_TRUE(odf.result.Ok()) << odf.result.message;
            EXPECT_EQ(odf.reads, text.reads) << pfshost::FormatName(format);
            EXPECT_EQ(odf.result.facts.sha256, DigestOf(doc));
        }
        const Counted fodt = ConvertCounted(doc, pfshost::Format::Fodt);
        EXPECT_NE(fodt.out.find(DigestOf(doc)), std::string::npos);
        EXPECT_NE(fodt.out.find(std::string("meta:name=\"source-truncated\" meta:value-type=\"boolean\">") +
                                (truncated ? "true" : "false")),
                  std::string::npos);
    }
}

// The document as the model's two passes write it in OpenDocument, with
// the digest a conversion gives it.
std::string OdfOfModel(const Bytes& doc, bool flat, const pfshost::ConvertOptions& o) {
    pfshost::Document model;
    EXPECT_TRUE(pfshost::ReadDocument(doc, "doc.pfs", o, model).Ok());
    model.facts.sha256 = DigestOf(doc);
    std::ostringstream out;
    pfshost::WriteOdt(model, out, flat, o);
    return out.str();
}

// Every style a flat file's text names is among its styles.
void ExpectEveryStyleNamedIsDefined(const std::string& fodt) {
    const std::string uses = "text:style-name=\"";
    for (std::size_t at = fodt.find(uses); at != std::string::npos; at = fodt.find(uses, at + 1)) {
        const std::size_t from = at + uses.size();
        const std::string name = fodt.substr(from, fodt.find('"', from) - from);
        EXPECT_NE(fodt.find("style:name=\"" + name + "\""), std::string::npos) << name;
    }
}

// A body past what ODT holds in memory (varied words, which deflate too
// little to fit a small temporary limit), and what may follow it.
Bytes LongBody(const Bytes& after) {
    Bytes body = pfstest::B("\r");
    std::uint32_t x = 7;
    while (body.size() < 3 * pfshost::kHeldInMemory) {
        for (int letters = 2 + static_cast<int>((x >> 8) % 7); letters > 0; --letters) {
            x = x * 1103515245u + 12345u;
            body.push_back(static_cast<std::uint8_t>('a' + (x >> 16) % 26));
        }
        if ((x >> 20) % 11 == 0) body.push_back('\r');
        body.push_back((x >> 20) % 11 == 0 ? '\r' : ' ');
    }
    body.insert(body.end(), after.begin(), after.end());
    body.push_back(0x0E);
    return WriteDocument(1, body);
}

// ODT and FODT write their text in one reading, held until the styles
// before it are known: the flat file's body in memory and a temporary
// file, the package deflated from the styles met in its first part.  Where
// that cannot stand (the package's head would lack a style first met
// later, or the temporary files cannot take what is held) the document is
// read a second time; either way the bytes are those the model's two
// passes write.
TEST(Convert, OdfHeldOrReadTwiceWritesTheSameBytes) {
    struct Case {
        const char* what;
        Bytes doc;
        std::uint64_t limit;       // the temporary files', 0 for the default
        std::uint64_t odtReads;    // readings of the module
        std::uint64_t fodtReads;
        bool commands = true;
    };
    const std::uint64_t kDefault = 0;
    const Case cases[] = {
        {"every style met early", LongBody(pfstest::B("\rLast words.\r")), kDefault, 1, 1},
        {"a span style first met late", LongBody(Bytes{'\r', 'L', 0x80 | 'B', 0x02, '\r'}), kDefault, 2, 1},
        {"a paragraph style first met late", LongBody(pfstest::B("\r\r          Indented at the end.\r")), kDefault, 2, 1},
        {"a page break after the last paragraph", LongBody(pfstest::B("\rLast words.\r*NEW PAGE*\r")), kDefault, 2, 1,
         false},
        {"past the temporary files' limit", LongBody(pfstest::B("\rLast words.\r")), 64 << 10, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pfshost::ConvertOptions o;
        o.commands = c.commands;
        const Counted text = ConvertCounted(c.doc, pfshost::Format::Text, o);
        std::optional<pfstest::TemporaryLimitSet> limit;
        if (c.limit != kDefault) limit.emplace(c.limit);
        for (const auto& [format, reads] : {std::pair{pfshost::Format::Odt, c.odtReads}, std::pair{pfshost::Format::Fodt, c.fodtReads}}) {
            SCOPED_TRACE(pfshost::FormatName(format));
            const Counted odf = ConvertCounted(c.doc, format, o);
            ASSERT_TRUE(odf.result.Ok()) << odf.result.message;
            EXPECT_EQ(odf.reads, reads * text.reads);
            const bool flat = format == pfshost::Format::Fodt;
            EXPECT_TRUE(odf.out == OdfOfModel(c.doc, flat, o));
            if (flat) ExpectEveryStyleNamedIsDefined(odf.out);
        }
    }
}

// Into a file of its own the trace is written from one reading, its first
// record's digest filled in at the end, the same bytes as the trace of a
// stream that cannot be written again (its digest read first): for a
// document read to its end, one the module stops reading before the end
// of the file, and cut ones.
TEST(Convert, TheTraceWrittenInPlaceIsTheTraceOfTwoReadings) {
    Bytes body = pfstest::B("\r");
    const Bytes line = pfstest::B("A line of prose, one of many in a document of several pieces.\r\r");
    while (body.size() < 200000) body.insert(body.end(), line.begin(), line.end());
    body.push_back(0x0E);
    const Bytes full = WriteDocument(1, body);
    const std::pair<const char*, Bytes> cases[] = {
        {"complete", full},
        {"more bytes past the end-of-text", pfstest::operator+(full, Bytes(70000, 'x'))},
        {"cut inside the text", pfstest::Truncate(full, full.size() / 2)},
        {"cut at the start of the text region", pfstest::Truncate(full, 1024)},
        {"no text region at all", pfstest::Truncate(full, 700)},
    };
    for (const auto& [what, doc] : cases) {
        SCOPED_TRACE(what);
        const Traced text = ConvertInto(doc, pfshost::Format::Text, pfshost::OutputRewrite::None);
        const Traced twice = ConvertInto(doc, pfshost::Format::Json, pfshost::OutputRewrite::None);
        const Traced once = ConvertInto(doc, pfshost::Format::Json, pfshost::OutputRewrite::InPlace);
        ASSERT_TRUE(twice.result.Ok()) << twice.result.message;
        ASSERT_TRUE(once.result.Ok()) << once.result.message;
        EXPECT_NE(twice.out.find("\"sha256\":\"" + DigestOf(doc) + "\""), std::string::npos);
        EXPECT_TRUE(once.out == twice.out);
        EXPECT_EQ(once.result.facts.sha256, DigestOf(doc));
        EXPECT_EQ(once.result.warnings, twice.result.warnings);
        // Only what the module leaves unread is read besides its reading.
        EXPECT_LT(once.bytesRead, text.bytesRead + doc.size() / 2);
        EXPECT_GE(twice.bytesRead, text.bytesRead + doc.size());
    }
}

// A page too large to hold back within the temporary files' limit is
// written from a second reading, the same bytes as when it could be held.
TEST(Convert, HtmlThatCannotBeHeldBackIsWrittenFromASecondReading) {
    Bytes body = pfstest::B("\r");
    const Bytes line = pfstest::B("A line of prose that fills the page, one of very many.\r\r");
    while (body.size() < 2 * pfshost::kHeldInMemory) body.insert(body.end(), line.begin(), line.end());
    body.push_back(0x0E);
    const Bytes full = WriteDocument(1, body);
    for (const Bytes& doc : {full, pfstest::Truncate(full, full.size() - 1)}) {
        const Counted held = ConvertCounted(doc, pfshost::Format::Html);
        ASSERT_TRUE(held.result.Ok()) << held.result.message;
        pfstest::TemporaryLimitSet limit(64 << 10);
        const Counted again = ConvertCounted(doc, pfshost::Format::Html);
        ASSERT_TRUE(again.result.Ok()) << again.result.message;
        EXPECT_EQ(again.reads, 2 * held.reads);
        EXPECT_TRUE(again.out == held.out);
        EXPECT_EQ(again.result.facts.paragraphs, held.result.facts.paragraphs);
        EXPECT_EQ(again.result.facts.characters, held.result.facts.characters);
        EXPECT_EQ(again.result.facts.truncated, held.result.facts.truncated);
        EXPECT_EQ(again.result.warnings, held.result.warnings);
    }
}

// A long paragraph's spool takes the room a held page had: the page is
// dropped, and written from a second reading, so that a limit the spool
// fits in is enough, as it was without holding.
TEST(Convert, AHeldPageGivesALongParagraphsSpoolItsRoom) {
    Bytes body = pfstest::B("\r");
    const Bytes paragraph = pfstest::B("A line of prose that fills the page, one of very many.\r\r");
    while (body.size() < pfshost::kHeldInMemory * 3 / 2) body.insert(body.end(), paragraph.begin(), paragraph.end());
    const Bytes line = pfstest::B("one line that goes on and on ");
    for (std::size_t n = 0; n < pfshost::kHeldInMemory; n += line.size()) body.insert(body.end(), line.begin(), line.end());
    body.push_back(0x0E);
    const Bytes doc = WriteDocument(1, body);
    const Counted unlimited = ConvertCounted(doc, pfshost::Format::Html);
    ASSERT_TRUE(unlimited.result.Ok()) << unlimited.result.message;
    pfstest::TemporaryLimitSet limit(pfshost::kHeldInMemory * 3 / 2);
    const Counted limited = ConvertCounted(doc, pfshost::Format::Html);
    ASSERT_TRUE(limited.result.Ok()) << limited.result.message;
    EXPECT_TRUE(limited.out == unlimited.out);
}

TEST(Convert, RefusesWhatIsNoDocument) {
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", Bytes{}},
        {"plain text", pfstest::B("Just some text, not a document.\n")},
        {"Write signature with a wrong version", [] {
             Bytes b = WriteDocument(1, pfstest::B("\r\x0e"));
             b[649] = '9';
             return b;
         }()},
    };
    for (const auto& [what, doc] : cases) {
        SCOPED_TRACE(what);
        std::string out;
        const auto r = Convert(doc, out);
        EXPECT_EQ(r.status, pfshost::Status::NotADocument);
        EXPECT_EQ(pfshost::ExitStatus(r.status), 1);
        EXPECT_NE(r.message.find("doc.pfs"), std::string::npos) << r.message;
        EXPECT_TRUE(out.empty());
    }
}

TEST(Convert, NamesEveryPlaceItLookedForTheModule) {
    const Bytes doc = WriteDocument(1, pfstest::B("\rx\r\x0e"));
    const std::pair<const char*, const char*> cases[] = {
        {"missing file", "/nonexistent/dir/libpfsfilter.so"},
        {"not a shared library", "/proc/self/cmdline"},
    };
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        pfshost::ConvertOptions o;
        o.modulePath = path;
        std::ostringstream s;
        const auto r = pfshost::ConvertBytes(doc, "doc.pfs", s, o);
        EXPECT_EQ(r.status, pfshost::Status::ModuleError);
        EXPECT_EQ(pfshost::ExitStatus(r.status), 3);
        EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("--module"), std::string::npos) << r.message;
    }
}

TEST(Convert, LoadsAModuleNamedWithoutAFolder) {
    // "--module libpfsfilter.so" in the module's folder means that file,
    // not a library on the dynamic linker's path.
    const char* env = std::getenv("PFSFILTER_MODULE");
    if (env == nullptr) GTEST_SKIP() << "PFSFILTER_MODULE names no module (ctest sets it)";
    const std::filesystem::path module(env);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(module.parent_path());
    pfshost::ConvertOptions o;
    o.modulePath = module.filename().string();
    std::ostringstream s;
    const auto r = pfshost::ConvertBytes(WriteDocument(1, pfstest::B("\rx\r\x0e")), "doc.pfs", s, o);
    std::filesystem::current_path(before);
    EXPECT_TRUE(r.Ok()) << r.message;
    EXPECT_EQ(s.str(), "x\n");
}

TEST(Convert, JsonTraceHasOneRecordPerCallback) {
    const Bytes doc = WriteDocument(2, pfstest::B("\rAb\r\x0e"), {"H", "", "", ""});
    std::string out;
    const auto r = Convert(doc, out, pfshost::Format::Json);
    ASSERT_TRUE(r.Ok()) << r.message;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front().rfind("{\"record\":\"open\",\"file\":\"doc.pfs\"", 0), 0u) << lines.front();
    EXPECT_NE(lines.front().find("\"typeId\":1013"), std::string::npos);
    EXPECT_NE(lines.front().find("\"typeName\":\"PFS: WRITE B\""), std::string::npos);
    EXPECT_EQ(lines.back().rfind("{\"record\":\"close\",\"callbacks\":" + std::to_string(lines.size() - 2) + ",", 0),
              0u)
        << lines.back();
    EXPECT_EQ(lines[1], "{\"cb\":\"SoPutSectionKind\",\"zero\":0}");
    EXPECT_NE(out.find("{\"cb\":\"SoPutChar\",\"ch\":65,\"text\":\"A\"}"), std::string::npos);
    EXPECT_NE(out.find("{\"cb\":\"SoPutBreak\",\"code\":2,\"zero\":0,\"meaning\":\"document\",\"answer\":0}"),
              std::string::npos);
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("{\"cb\":\"So", 0), 0u) << lines[i];
}

// A trace of many megabytes goes out in many pieces: still one whole
// record a line, as many between the first and the last as the closing
// record counts, and the characters' texts, in order, are the document's.
TEST(Convert, ALongTraceIsWholeRecordsAcrossItsPieces) {
    Bytes body = pfstest::B("\r");
    std::string text;
    for (int n = 0; text.size() < 300000; ++n) {
        const std::string line = "Line " + std::to_string(n) + " of a long document.";
        text += line;
        const Bytes bytes = pfstest::B(line + "\r\r");
        body.insert(body.end(), bytes.begin(), bytes.end());
    }
    body.push_back(0x0E);
    std::string out;
    const auto r = Convert(WriteDocument(1, body), out, pfshost::Format::Json);
    ASSERT_TRUE(r.Ok()) << r.message;
    std::istringstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back().rfind("{\"record\":\"close\",\"callbacks\":" + std::to_string(lines.size() - 2) + ",", 0),
              0u);
    const std::string charStart = "{\"cb\":\"SoPutChar\",\"ch\":";
    std::string chars;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        ASSERT_EQ(line.rfind("{\"cb\":\"So", 0), 0u) << "line " << i + 1 << ": " << line;
        ASSERT_EQ(line.back(), '}') << "line " << i + 1 << ": " << line;
        if (line.rfind(charStart, 0) != 0) continue;
        const std::size_t at = line.find(",\"text\":\"");
        ASSERT_NE(at, std::string::npos) << line;
        chars += line.substr(at + 9, line.size() - at - 11);
    }
    EXPECT_TRUE(chars == text) << chars.substr(0, 200);
}

TEST(Convert, ReadsTheWholeModel) {
    const Bytes doc = WriteDocument(4, Bytes{0x01, 'A', 0x80 | 'B', 0x02, 0x01, 0x0E}, {"Head", "", "Foot", ""});
    pfshost::Document model;
    const auto r = pfshost::ReadDocument(doc, "doc.pfs", pfshost::ConvertOptions{}, model);
    ASSERT_TRUE(r.Ok()) << r.message;
    ASSERT_EQ(model.header.size(), 1u);
    ASSERT_EQ(model.footer.size(), 1u);
    ASSERT_EQ(model.body.size(), 1u);
    ASSERT_EQ(model.body[0].runs.size(), 2u);
    EXPECT_EQ(model.body[0].runs[1].text, "B");
    EXPECT_TRUE(model.body[0].runs[1].attrs.bold);
    EXPECT_EQ(model.facts.typeId, 1014);
    EXPECT_EQ(model.facts.kindName, "Professional Write 1");
    EXPECT_EQ(model.facts.leftMargin, 1440);
}

TEST(Convert, OtherCodePages) {
    const Bytes doc = WriteDocument(3, pfstest::B("\r\x9b\r\x0e"));
    const std::pair<const char*, const char*> cases[] = {{"CP437", "\u00A2\n"}, {"CP850", "\u00F8\n"}};
    for (const auto& [cp, text] : cases) {
        SCOPED_TRACE(cp);
        pfshost::ConvertOptions o;
        o.encoding = cp;
        std::ostringstream s;
        const auto r = pfshost::ConvertBytes(doc, "doc.pfs", s, o);
        ASSERT_TRUE(r.Ok()) << r.message;
        EXPECT_EQ(s.str(), text);
    }
}

}  // namespace
