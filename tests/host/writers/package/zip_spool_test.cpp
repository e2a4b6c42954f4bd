// A package written into an output that cannot be sought in (a pipe) goes
// through a temporary file in TMPDIR, held to the temporary limit: the
// package that comes out is one unzip reads, and one too large for the
// limit fails with a message that names the limit and what to do.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>

#include "host/writers/odf/odt_writer.h"
#include "host/writers/package/zip_out.h"
#include "support/pipe_like.h"
#include "support/temporary_limit.h"

namespace {

namespace fs = std::filesystem;

// A large member that deflates little: every byte counts in the package.
std::string Noise(std::size_t n) {
    std::string s(n, '\0');
    std::uint32_t x = 12345;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

std::string Unzipped(const std::string& package, const char* member) {
    const fs::path file = fs::temp_directory_path() / ("pfs-zip-spool-" + std::to_string(::getpid()) + ".zip");
    std::ofstream(file, std::ios::binary) << package;
    const std::string command = "unzip -p " + file.string() + " " + member;
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char piece[4096];
        std::size_t n = 0;
        while ((n = std::fread(piece, 1, sizeof piece, p)) > 0) out.append(piece, n);
        ::pclose(p);
    }
    fs::remove(file);
    return out;
}

TEST(ZipSpool, APackageForAPipeComesOutWhole) {
    pfstest::PipeLike pipe;
    std::ostream out(&pipe);
    const std::string big = Noise(300000);
    {
        pfshost::ZipOut zip(out);
        zip.Add("mimetype", "application/epub+zip", true);
        pfshost::ByteSink& entry = zip.Open("content.xml", false);
        ASSERT_TRUE(entry.Write(big.data(), big.size()));
        zip.CloseEntry();
        zip.Finish();
    }
    ASSERT_TRUE(out.good());
    EXPECT_EQ(Unzipped(pipe.bytes, "mimetype"), "application/epub+zip");
    EXPECT_EQ(Unzipped(pipe.bytes, "content.xml"), big);
}

TEST(ZipSpool, APackagePastTheTemporaryLimitFailsNamingIt) {
    const pfstest::TemporaryLimitSet limit(64 << 10);
    pfstest::PipeLike pipe;
    std::ostream out(&pipe);
    const std::string big = Noise(300000);
    std::string error;
    try {
        pfshost::ZipOut zip(out);
        pfshost::ByteSink& entry = zip.Open("content.xml", false);
        entry.Write(big.data(), big.size());
        zip.CloseEntry();
        zip.Finish();
    } catch (const pfshost::WriteError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("content.xml"), std::string::npos) << error;
    EXPECT_NE(error.find("the temporary files passed their limit of 64 KiB; raise it with --temp-limit SIZE"),
              std::string::npos)
        << error;
    EXPECT_TRUE(pipe.bytes.empty()) << "a package cut short reached the output";
}

// A package begun in a temporary file and sent on straight into the
// output, at any point of its entries, is the package written straight
// into it all along; from then on the temporary limit no longer holds it.
TEST(ZipSpool, APackageUnspooledAnywhereIsThePackageWrittenDirectly) {
    const std::string big = Noise(700000);
    const std::string text(900000, 'x');
    // Where Unspool comes: after the stored entry, inside the large one
    // after some of its bytes, before the entry that follows.
    enum class At { AfterMimetype, InsideEntry, BeforeLastEntry };
    const auto write = [&](std::ostream& out, bool spooled, std::optional<At> at) {
        pfshost::ZipOut zip(out, spooled);
        zip.Add("mimetype", "application/vnd.oasis.opendocument.text", true);
        if (at == At::AfterMimetype) zip.Unspool();
        pfshost::ByteSink& entry = zip.Open("content.xml", false);
        ASSERT_TRUE(entry.Write(big.data(), big.size() / 2));
        if (at == At::InsideEntry) zip.Unspool();
        ASSERT_TRUE(entry.Write(big.data() + big.size() / 2, big.size() - big.size() / 2));
        zip.CloseEntry();
        if (at == At::BeforeLastEntry) zip.Unspool();
        zip.Add("styles.xml", text, false);
        zip.Finish();
    };
    std::ostringstream direct;
    write(direct, false, std::nullopt);
    ASSERT_EQ(Unzipped(direct.str(), "content.xml"), big);
    for (const At at : {At::AfterMimetype, At::InsideEntry, At::BeforeLastEntry}) {
        SCOPED_TRACE(static_cast<int>(at));
        std::ostringstream out;
        // Inside the entry: room for what came before the Unspool only.
        std::optional<pfstest::TemporaryLimitSet> limit;
        if (at == At::InsideEntry) limit.emplace(big.size() * 3 / 4);
        write(out, true, at);
        EXPECT_TRUE(out.str() == direct.str());
    }
}

TEST(ZipSpool, TheTemporaryFileGoesWhereTmpdirSays) {
    const fs::path missing = fs::temp_directory_path() / ("pfs-zip-nowhere-" + std::to_string(::getpid()));
    std::optional<std::string> old;
    if (const char* t = ::getenv("TMPDIR")) old = t;
    ::setenv("TMPDIR", missing.c_str(), 1);
    pfstest::PipeLike pipe;
    std::ostream out(&pipe);
    std::string error;
    try {
        pfshost::ZipOut zip(out);
    } catch (const pfshost::WriteError& e) {
        error = e.what();
    }
    if (old) ::setenv("TMPDIR", old->c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_NE(error.find("the temporary folder " + missing.string() + " does not exist"), std::string::npos) << error;
}

}  // namespace
