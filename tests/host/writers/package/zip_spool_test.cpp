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
