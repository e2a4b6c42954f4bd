// data/pfsfilter.magic as Debian's file(1) reads it: each of the seven kinds
// is named from the same bytes the module recognises, with its MIME type
// (file --mime-type), and files the module refuses get neither.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/docbuilder.h"

namespace {

using pfstest::Bytes;
using pfstest::operator+;

bool HaveFile() { return std::system("file --version >/dev/null 2>&1") == 0; }

// file -b with only our magic file, or the magic list given (and the
// options given); the answer without its newline.
std::string Describe(const Bytes& bytes, const std::string& options = "",
                     const std::string& magic = PFS_MAGIC_FILE) {
    char dirTemplate[] = "/tmp/pfsmagic.XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (dir == nullptr) return "<cannot make a temporary directory>";
    const std::string path = std::string(dir) + "/doc.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string command = "file -b " + options + " -m '" + magic + "' '" + path + "' 2>&1";
    std::string answer;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) answer += buffer;
        pclose(pipe);
    }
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

pfstest::FirstChoiceDoc FirstChoice(char version) {
    pfstest::FirstChoiceDoc doc;
    doc.version = version;
    doc.body = pfstest::SampleFirstChoiceBody(version, 200);
    return doc;
}

Bytes WithSignature(std::string signature, int versionByte) {
    pfstest::WriteDoc doc = Write(1);
    doc.signature = std::move(signature);
    doc.versionByte = versionByte;
    return doc.Build();
}

TEST(MagicFile, NamesEveryKindAndNothingElse) {
    if (!HaveFile()) GTEST_SKIP() << "file(1) is not installed";
    const std::string none = "<no kind>";
    Bytes firstChoiceOverIbm = FirstChoice('3').Build();
    firstChoiceOverIbm.resize(1100, 0);
    for (std::size_t i = 0; i < 6; ++i) firstChoiceOverIbm[pfstest::layout::kWriteSignature + i] = "IBM   "[i];
    Bytes shortFirstChoice(18, 0);
    for (std::size_t i = 0; i < 9; ++i) shortFirstChoice[9 + i] = static_cast<std::uint8_t>("GERBILDOC"[i]);

    struct Case {
        const char* what;
        Bytes bytes;
        std::string kind;  // none: file must not name one of ours
        std::string mime;  // the MIME type file --mime-type answers
    };
    const Case cases[] = {
        {"WRD PC version 1", Write(1).Build(), "PFS: WRITE A document", "application/x-pfs-write-a"},
        {"WRD PC version 2", Write(2).Build(), "PFS: WRITE B document", "application/x-pfs-write-b"},
        {"TYPE 2 version 1", WithSignature("TYPE 2", '1'), "PFS: WRITE A document", "application/x-pfs-write-a"},
        {"TYPE 2 version 2", WithSignature("TYPE 2", '2'), "PFS: WRITE B document", "application/x-pfs-write-b"},
        {"IBM and three spaces", Write(3).Build(), "IBM Writing Assistant document", "application/x-ibm-writing-assistant"},
        {"TYPE 3", Write(4).Build(), "Professional Write 1 document", "application/x-professional-write-1"},
        {"TYPE 3 ignores the version byte", WithSignature("TYPE 3", '7'), "Professional Write 1 document", "application/x-professional-write-1"},
        {"TYPE 4", Write(5).Build(), "Professional Write 2 document", "application/x-professional-write-2"},
        {"First Choice version 3", FirstChoice('3').Build(), "PFS: First Choice 3.0 document", "application/x-first-choice-3"},
        {"First Choice version 2", FirstChoice('2').Build(), "PFS: First Choice 2.0 document", "application/x-first-choice-2"},
        {"First Choice other version", FirstChoice('1').Build(), "PFS: First Choice 2.0 document", "application/x-first-choice-2"},
        {"First Choice with no byte at 18", shortFirstChoice, "PFS: First Choice 2.0 document", "application/x-first-choice-2"},
        {"First Choice wins over IBM at 641", firstChoiceOverIbm, "PFS: First Choice 3.0 document", "application/x-first-choice-3"},
        {"WRD PC version 3 is refused", WithSignature("WRD PC", '3'), none, ""},
        {"TYPE 2 version 0 is refused", WithSignature("TYPE 2", '0'), none, ""},
        {"ibm in lower case is refused", WithSignature("ibm   ", '1'), none, ""},
        {"IBM with two spaces is refused", WithSignature("IBM  x", '1'), none, ""},
        {"gerbildoc in lower case is refused", pfstest::B("123456789gerbildoc3") + Bytes(600, 0), none, ""},
        {"a short file", pfstest::B("WRD PC"), none, ""},
        {"plain text", pfstest::B("Dear Sir,\nthank you for your letter.\n"), none, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = Describe(c.bytes);
        const std::string mime = Describe(c.bytes, "--mime-type");
        if (c.kind == none) {
            for (const char* kind : {"PFS", "Professional Write", "IBM Writing"}) {
                EXPECT_EQ(answer.find(kind), std::string::npos) << answer;
            }
            for (const char* type : {"application/x-pfs", "application/x-professional", "application/x-ibm",
                                     "application/x-first-choice"}) {
                EXPECT_EQ(mime.find(type), std::string::npos) << mime;
            }
        } else {
            EXPECT_EQ(answer, c.kind);
            EXPECT_EQ(mime, c.mime);
        }
    }
}

// Ours before the system's database, as the README shows: our kinds are
// named, and every other file keeps what the system says of it.
TEST(MagicFile, WorksBeforeTheSystemDatabase) {
    if (!HaveFile()) GTEST_SKIP() << "file(1) is not installed";
    const std::string both = std::string(PFS_MAGIC_FILE) + ":/usr/share/misc/magic";
    EXPECT_EQ(Describe(Write(2).Build(), "--mime-type", both), "application/x-pfs-write-b");
    EXPECT_EQ(Describe(FirstChoice('3').Build(), "", both), "PFS: First Choice 3.0 document");
    EXPECT_EQ(Describe(pfstest::B("Dear Sir,\nthank you for your letter.\n"), "--mime-type", both), "text/plain");
    EXPECT_EQ(Describe(pfstest::B("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"), "--mime-type", both), "application/pdf");
}

}  // namespace
