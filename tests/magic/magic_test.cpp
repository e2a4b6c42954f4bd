// data/pfsfilter.magic as Debian's file(1) reads it: each of the seven kinds
// is named from the same bytes the host library identifies, by the kind's
// name and with its MIME type (file --mime-type) from the host's table of
// kinds, and files the host refuses get neither.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "pfshost/convert.h"
#include "support/docbuilder.h"

namespace {

using pfstest::Bytes;
using pfstest::operator+;
using pfshost::Kind;

// The status of std::system is 0 when the shell finds file and it exits cleanly, so a machine
// without it makes the tests skip instead of fail. The output goes to /dev/null to keep the test
// log readable.
bool HaveFile() { return std::system("file --version >/dev/null 2>&1") == 0; }

// file -b with only our magic file, or the magic list given (and the
// options given); the answer without its newline.
std::string Describe(const Bytes& bytes, const std::string& options = "",
                     const std::string& magic = PFS_MAGIC_FILE) {
    // mkdtemp writes the directory's real name over the X characters, so this must be a writable
    // array. The returned pointer points into it, which is why the array has to live as long as
    // dir is used.
    char dirTemplate[] = "/tmp/pfsmagic.XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (dir == nullptr) return "<cannot make a temporary directory>";
    const std::string path = std::string(dir) + "/doc.bin";
    {
        // The inner scope ends the stream's life, which flushes and closes the file before file(1)
        // opens it by name.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Because of 2>&1, a complaint about the magic file becomes part of the answer and shows up in
    // the failing comparison. The options stay unquoted so that the shell splits them, while both
    // paths stand in single quotes and so must not contain one.
    const std::string command = "file -b " + options + " -m '" + magic + "' '" + path + "' 2>&1";
    std::string answer;
    // If popen fails, the answer stays empty. The loop joins pieces of up to 255 characters, so a
    // longer line still comes back whole.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) answer += buffer;
        pclose(pipe);
    }
    // This has to follow pclose, which waits for the command to end; removed earlier, the document
    // could vanish before file reads it.
    std::filesystem::remove_all(dir);
    while (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
}

pfstest::WriteDoc Write(int docType) {
    pfstest::WriteDoc doc;
    doc.docType = docType;
    doc.body = pfstest::SampleWriteBody(docType, 200);
    return doc;
}

// The version is a character, not a number: '3' is expected to be named FirstChoice3, while '2'
// and '1' both give FirstChoice2.
pfstest::FirstChoiceDoc FirstChoice(char version) {
    pfstest::FirstChoiceDoc doc;
    doc.version = version;
    doc.body = pfstest::SampleFirstChoiceBody(version, 200);
    return doc;
}

// Starts from a docType 1 document and replaces the signature and the version byte, so a row can
// pair values that no docType gives, such as "WRD PC" with '3'. The version byte is a character
// code too.
Bytes WithSignature(std::string signature, int versionByte) {
    pfstest::WriteDoc doc = Write(1);
    doc.signature = std::move(signature);
    doc.versionByte = versionByte;
    return doc.Build();
}

TEST(MagicFile, NamesEveryKindAndNothingElse) {
    if (!HaveFile()) GTEST_SKIP() << "file(1) is not installed";
    // Builds a file that carries both signatures, to fix which one wins. The resize sets the
    // length to 1100 whatever Build returned, so the six bytes written at kWriteSignature lie
    // inside the buffer.
    Bytes firstChoiceOverIbm = FirstChoice('3').Build();
    firstChoiceOverIbm.resize(1100, 0);
    for (std::size_t i = 0; i < 6; ++i) firstChoiceOverIbm[pfstest::layout::kWriteSignature + i] = "IBM   "[i];
    // The nine letters fill offsets 9 to 17 of an 18-byte file, so it ends just before offset 18,
    // where the version would stand. Such a file must still be named, as FirstChoice2.
    Bytes shortFirstChoice(18, 0);
    for (std::size_t i = 0; i < 9; ++i) shortFirstChoice[9 + i] = static_cast<std::uint8_t>("GERBILDOC"[i]);

    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<Kind> kind;  // nullopt: file must not name one of ours
    };
    // The expected kinds are written out by hand, so the magic file and the host library are both
    // held to them and cannot merely agree on the same mistake.
    const Case cases[] = {
        {"WRD PC version 1", Write(1).Build(), Kind::PfsWriteA},
        {"WRD PC version 2", Write(2).Build(), Kind::PfsWriteB},
        {"TYPE 2 version 1", WithSignature("TYPE 2", '1'), Kind::PfsWriteA},
        {"TYPE 2 version 2", WithSignature("TYPE 2", '2'), Kind::PfsWriteB},
        {"IBM and three spaces", Write(3).Build(), Kind::IbmWritingAssistant},
        {"TYPE 3", Write(4).Build(), Kind::ProfessionalWrite1},
        {"TYPE 3 ignores the version byte", WithSignature("TYPE 3", '7'), Kind::ProfessionalWrite1},
        {"TYPE 4", Write(5).Build(), Kind::ProfessionalWrite2},
        {"First Choice version 3", FirstChoice('3').Build(), Kind::FirstChoice3},
        {"First Choice version 2", FirstChoice('2').Build(), Kind::FirstChoice2},
        {"First Choice other version", FirstChoice('1').Build(), Kind::FirstChoice2},
        {"First Choice with no byte at 18", shortFirstChoice, Kind::FirstChoice2},
        {"First Choice wins over IBM at 641", firstChoiceOverIbm, Kind::FirstChoice3},
        {"WRD PC version 3 is refused", WithSignature("WRD PC", '3'), std::nullopt},
        {"TYPE 2 version 0 is refused", WithSignature("TYPE 2", '0'), std::nullopt},
        {"ibm in lower case is refused", WithSignature("ibm   ", '1'), std::nullopt},
        {"IBM with two spaces is refused", WithSignature("IBM  x", '1'), std::nullopt},
        {"gerbildoc in lower case is refused", pfstest::B("123456789gerbildoc3") + Bytes(600, 0), std::nullopt},
        {"a short file", pfstest::B("WRD PC"), std::nullopt},
        {"plain text", pfstest::B("Dear Sir,\nthank you for your letter.\n"), std::nullopt},
    };
    const std::vector<pfshost::Identification> table = pfshost::EveryKind();
    std::set<Kind> named;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = Describe(c.bytes);
        const std::string mime = Describe(c.bytes, "--mime-type");
        const std::optional<pfshost::Identification> host = pfshost::IdentifyBytes(c.bytes);
        // This must be fatal: the branch for a named kind dereferences host, which would be empty
        // if the library had refused the bytes.
        ASSERT_EQ(host.has_value(), c.kind.has_value());
        if (!c.kind) {
            // What file says of unmatched bytes is left open, so these checks search for parts of
            // our names and types. The loop over the table then rules out the full ones.
            for (const char* kind : {"PFS", "Professional Write", "IBM Writing"}) {
                EXPECT_EQ(answer.find(kind), std::string::npos) << answer;
            }
            for (const char* type : {"application/x-pfs", "application/x-professional", "application/x-ibm",
                                     "application/x-first-choice"}) {
                EXPECT_EQ(mime.find(type), std::string::npos) << mime;
            }
            for (const pfshost::Identification& k : table) {
                EXPECT_EQ(answer.find(k.kindName), std::string::npos) << answer;
                EXPECT_EQ(mime.find(k.mimeType), std::string::npos) << mime;
            }
        } else {
            EXPECT_EQ(host->kind, *c.kind);
            // Compared whole, so any extra text in the magic entry fails as well as a wrong name.
            EXPECT_EQ(answer, host->kindName + " document");
            EXPECT_EQ(mime, host->mimeType);
            named.insert(*c.kind);
        }
    }
    // Every kind of the host's table has its entry in the magic file.
    for (const pfshost::Identification& k : table) {
        // A kind added to the host's table without a row above fails here, which keeps the case
        // list complete.
        EXPECT_TRUE(named.count(k.kind)) << k.kindName << " has no case";
    }
}

// Ours before the system's database, as the README shows: our kinds are
// named, and every other file keeps what the system says of it.
TEST(MagicFile, WorksBeforeTheSystemDatabase) {
    if (!HaveFile()) GTEST_SKIP() << "file(1) is not installed";
    // The colon separates the entries of a magic list; ours comes first.
    const std::string both = std::string(PFS_MAGIC_FILE) + ":/usr/share/misc/magic";
    EXPECT_EQ(Describe(Write(2).Build(), "--mime-type", both), pfshost::MimeType(Kind::PfsWriteB));
    EXPECT_EQ(Describe(FirstChoice('3').Build(), "", both), pfshost::IdentifyBytes(FirstChoice('3').Build())->kindName + " document");
    // Neither of these documents is one of ours, so the type has to come from the system's
    // entries.
    EXPECT_EQ(Describe(pfstest::B("Dear Sir,\nthank you for your letter.\n"), "--mime-type", both), "text/plain");
    EXPECT_EQ(Describe(pfstest::B("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"), "--mime-type", both), "application/pdf");
}

}  // namespace
