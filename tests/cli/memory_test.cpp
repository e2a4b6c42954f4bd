// pfsconv converts documents of any shape in bounded memory: one endless
// paragraph, one endless word, endless attribute changes, the longest
// header lines, in every format that pfsconv writes itself and in --info.  Each is
// converted by a child whose peak resident memory must stay far below the
// document's size.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "feeder.h"
#include "pathological.h"
#include "support/sanitizers.h"

namespace robust {
namespace {

namespace fs = std::filesystem;
using pfstest::B;
using pfstest::operator+;

// Under the sanitizers, whose peaks are not checked, the documents only
// need to pass the point where a paragraph goes to a temporary file.
constexpr std::size_t kBody = std::size_t{pfstest::kUnderAddressSanitizer ? 4 : 48} << 20;
// What pfsconv itself takes (about 12 MiB) and room for buffers; a writer
// that holds the paragraph takes more than the document's size.
constexpr long kBoundKiB = 40 * 1024;

// AddressSanitizer keeps freed memory in quarantine: the peak says nothing
// of the program's own use there.
bool UnderAddressSanitizer() { return pfstest::kUnderAddressSanitizer; }

// Peak resident memory of pfsconv run with args, in KiB; -1 when it failed.
long PeakKiB(const std::vector<std::string>& args) {
    std::vector<std::string> argv{PFSCONV_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> cargv;
        for (std::string& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

Bytes Pathological(const char* name, std::size_t n) {
    for (const Pathology& p : Pathologies())
        if (std::strcmp(p.name, name) == 0) return p.make(Variants()[0], n);
    return {};
}

// Words, tabs to the document's stops and decimal numbers in one line that
// never ends.
Bytes OneParagraph(std::size_t n) {
    Bytes line = B("\x0D");
    const Bytes words = B("words\x09" "12.5 and more words ");
    while (line.size() < n) line.insert(line.end(), words.begin(), words.end());
    return line;
}

struct Shape {
    const char* name;
    Bytes (*body)(std::size_t n);
    bool longestHeaderLines = false;
};

// A header or footer line's length is one byte, so no line is longer than
// 255 bytes: each of the four says 255 here (running over the fields after
// it, as in a damaged header).
void LengthenHeaderLines(Bytes& doc) {
    for (const std::size_t at : {328, 402, 484, 558}) doc.at(at) = 0xFF;
}

TEST(Memory, EveryShapeOfDocumentConvertsInBoundedMemory) {
    const Shape shapes[] = {
        {"one paragraph", OneParagraph},
        {"one word", [](std::size_t n) { return Pathological("huge-word", n); }},
        {"attribute changes", [](std::size_t n) { return Pathological("attribute-soup", n); }},
        {"longest header lines", OneParagraph, true},
    };
    const fs::path dir = fs::temp_directory_path() / ("pfs-memory-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<std::vector<std::string>> formats{
        {"-t", "text"}, {"-t", "text", "-w", "72"}, {"-t", "md"},   {"-t", "html"},
        {"-t", "epub"}, {"-t", "odt"},              {"-t", "fodt"}};
    for (const Shape& shape : shapes) {
        const fs::path in = dir / "in" / "doc.pfs";
        fs::create_directories(in.parent_path());
        {
            // Made and freed before the child starts: a child's peak counts
            // what the process held when it forked.
            Bytes doc = MakeDocument(Variants()[0], shape.body(kBody), true);
            if (shape.longestHeaderLines) LengthenHeaderLines(doc);
            std::ofstream f(in, std::ios::binary);
            f.write(reinterpret_cast<const char*>(doc.data()), static_cast<std::streamsize>(doc.size()));
        }
        for (const auto& format : formats) {
            std::vector<std::string> args = format;
            args.insert(args.end(), {in.string(), "-o", (dir / "out").string()});
            const long peak = PeakKiB(args);
            const std::string what = std::string(shape.name) + " " + format[1] + (format.size() > 2 ? " -w" : "");
            EXPECT_GT(peak, 0) << what;
            if (!UnderAddressSanitizer()) {
                EXPECT_LT(peak, kBoundKiB) << what << ": " << peak << " KiB";
            }
        }
        // --info keeps the counts and the header lines, not the body.
        const long infoPeak = PeakKiB({"--info", in.string()});
        EXPECT_GT(infoPeak, 0) << shape.name << " --info";
        if (!UnderAddressSanitizer()) {
            EXPECT_LT(infoPeak, kBoundKiB) << shape.name << " --info: " << infoPeak << " KiB";
        }
        // A batch's workers read the document and write its output in
        // pieces too (the peak counts the workers, which pfsconv waits for).
        for (const char* format : {"text", "odt"}) {
            const long peak = PeakKiB({"-r", in.parent_path().string(), "--output-dir", (dir / "batch").string(),
                                       "--force", "-q", "--timeout", "0", "-t", format});
            EXPECT_GT(peak, 0) << shape.name << " batch " << format;
            if (!UnderAddressSanitizer()) {
                EXPECT_LT(peak, kBoundKiB) << shape.name << " batch " << format << ": " << peak << " KiB";
            }
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A document through a pipe, larger than what the reading keeps in memory,
// is converted as the file is (the temporary file serves the readings
// back), in the same bounded memory.
TEST(Memory, APipedDocumentConvertsAsTheFileInBoundedMemory) {
    const fs::path dir = fs::temp_directory_path() / ("pfs-memory-pipe-" + std::to_string(::getpid()));
    fs::create_directories(dir / "piped");
    const fs::path in = dir / "doc.pfs", fifo = dir / "piped" / "doc.pfs";
    {
        const Bytes doc = MakeDocument(Variants()[0], OneParagraph(kBody), true);
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(doc.data()), static_cast<std::streamsize>(doc.size()));
    }
    const std::string fromFile = (dir / "file.html").string(), fromPipe = (dir / "pipe.html").string();
    EXPECT_GT(PeakKiB({"-t", "html", in.string(), "-o", fromFile}), 0);
    long peak = 0;
    {
        clitest::Feeder feeder(fifo.string(), clitest::Feeder::File{in.string()});
        peak = PeakKiB({"-t", "html", fifo.string(), "-o", fromPipe});
    }
    EXPECT_GT(peak, 0);
    if (!UnderAddressSanitizer()) {
        EXPECT_LT(peak, kBoundKiB) << peak << " KiB";
    }
    std::ifstream a(fromFile, std::ios::binary), b(fromPipe, std::ios::binary);
    const std::string fileHtml((std::istreambuf_iterator<char>(a)), {}), pipeHtml((std::istreambuf_iterator<char>(b)), {});
    EXPECT_GT(fileHtml.size(), kBody);
    EXPECT_TRUE(pipeHtml == fileHtml);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace robust
