// pfsconv's temporary files: they go where TMPDIR says, a long paragraph's
// takes little more room than the document, and all of them are held to
// --temp-limit, past which the conversion fails in one line that names the
// limit and the option, leaving no output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "feeder.h"
#include "run.h"
#include "support/documents.h"

namespace {

constexpr int kInputOutput = 3;

// One paragraph whose every character changes the attributes (Write A:
// a character with its high bit set takes an attribute byte after it),
// of about n bytes: far past what a paragraph may hold in memory.
std::string AttributeChanges(std::size_t n) {
    pfstest::Bytes body = pfstest::B("\r");
    while (body.size() < n) {
        for (const std::uint8_t bits : {2, 4}) {
            body.push_back(static_cast<std::uint8_t>('a' | 0x80));
            body.push_back(bits);
        }
    }
    body.push_back(0x0E);
    const pfstest::Bytes doc = pfstest::WriteDocument(1, body);
    return std::string(doc.begin(), doc.end());
}

std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

const std::vector<const char*> kFormats = {"text", "md", "html", "odt", "epub"};

TEST(TempSpace, ALongParagraphSpoolsInLittleMoreThanTheDocumentsSize) {
    const std::string dir = clitest::ScratchDir();
    const std::string doc = AttributeChanges(std::size_t{3} << 20);
    clitest::WriteFile(dir + "/doc.pfs", doc);
    // Twice the document: a run of one character and its attributes took
    // nine bytes of temporary file for the document's two.
    const std::string limit = std::to_string(2 * doc.size());
    for (const char* format : kFormats) {
        const clitest::Outcome r =
            clitest::Run({"-t", format, "--temp-limit", limit, dir + "/doc.pfs", "-o", dir + "/out"});
        EXPECT_EQ(r.status, 0) << format << ": " << r.err;
    }
    std::filesystem::remove_all(dir);
}

TEST(TempSpace, PastTheLimitAConversionFailsInOneLineNamingIt) {
    const std::string dir = clitest::ScratchDir();
    clitest::WriteFile(dir + "/doc.pfs", AttributeChanges(std::size_t{3} << 20));
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const clitest::Outcome r =
            clitest::Run({"-t", format, "--temp-limit", "64K", dir + "/doc.pfs", "-o", dir + "/out"});
        EXPECT_EQ(r.status, kInputOutput);
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find("doc.pfs"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the temporary files passed their limit of 64 KiB; raise it with --temp-limit SIZE"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(clitest::List(dir), std::vector<std::string>{"doc.pfs"});
    }
    // A piped input past what memory keeps of it counts too.
    const std::string fifo = dir + "/pipe";
    {
        clitest::Feeder feeder(fifo, AttributeChanges(std::size_t{10} << 20));
        const clitest::Outcome r = clitest::Run({"--temp-limit", "1M", "-t", "text", fifo, "-o", dir + "/out"});
        EXPECT_EQ(r.status, kInputOutput);
        EXPECT_EQ(Lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find("cannot keep " + fifo + " past its first 8 MiB (a document given as a file needs no "
                             "temporary file): the temporary files passed their limit of 1 MiB; raise it with "
                             "--temp-limit SIZE"),
                  std::string::npos)
            << r.err;
    }
    std::filesystem::remove_all(dir);
}

TEST(TempSpace, TemporaryFilesGoWhereTmpdirSays) {
    const std::string dir = clitest::ScratchDir();
    clitest::WriteFile(dir + "/doc.pfs", AttributeChanges(std::size_t{3} << 20));
    std::filesystem::create_directory(dir + "/spool");
    const std::string missing = dir + "/missing";
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const clitest::Outcome there =
            clitest::Run({"-t", format, dir + "/doc.pfs", "-o", dir + "/out"}, {}, {{"TMPDIR", dir + "/spool"}});
        EXPECT_EQ(there.status, 0) << there.err;
        EXPECT_TRUE(std::filesystem::is_empty(dir + "/spool"));
        // A folder that is not there takes no file, and none is made
        // elsewhere instead.
        const clitest::Outcome nowhere =
            clitest::Run({"-t", format, dir + "/doc.pfs", "-o", dir + "/out2"}, {}, {{"TMPDIR", missing}});
        EXPECT_EQ(nowhere.status, kInputOutput);
        EXPECT_EQ(Lines(nowhere.err), 1u) << nowhere.err;
        EXPECT_NE(nowhere.err.find("the temporary folder " + missing + " does not exist; create it, or set TMPDIR"),
                  std::string::npos)
            << nowhere.err;
    }
    const std::string fifo = dir + "/pipe";
    clitest::Feeder feeder(fifo, AttributeChanges(std::size_t{9} << 20));
    const clitest::Outcome r = clitest::Run({"-t", "json", fifo, "-o", dir + "/out3"}, {}, {{"TMPDIR", missing}});
    EXPECT_EQ(r.status, kInputOutput);
    EXPECT_NE(r.err.find("cannot keep " + fifo + " past its first 8 MiB"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the temporary folder " + missing + " does not exist"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}

TEST(TempSpace, TheLimitIsASize) {
    for (const char* bad : {"lots", "-5", "4X", "1.5G"}) {
        const clitest::Outcome r = clitest::Run({"--temp-limit", bad, PFS_SAMPLES_DIR "/letter-write-a.pfs"});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("temporary limit '" + std::string(bad) + "' is not a size"), std::string::npos) << r.err;
    }
    const clitest::Outcome none = clitest::Run({"--temp-limit", "0", PFS_SAMPLES_DIR "/letter-write-a.pfs"});
    EXPECT_EQ(none.status, 0) << none.err;
}

}  // namespace
