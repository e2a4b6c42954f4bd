// pfsconv converts documents of any shape in bounded memory: one endless
// paragraph, one endless word, endless attribute changes, in text, HTML,
// ODT and flat ODT (the formats that stream).  Each is converted by a child
// whose peak resident memory must stay far below the document's size.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pathological.h"

namespace robust {
namespace {

namespace fs = std::filesystem;
using pfstest::B;
using pfstest::operator+;

constexpr std::size_t kBody = std::size_t{48} << 20;
// What pfsconv itself takes (about 12 MiB) and room for buffers; a writer
// that holds the paragraph takes more than the document's size.
constexpr long kBoundKiB = 40 * 1024;

// AddressSanitizer keeps freed memory in quarantine: the peak says nothing
// of the program's own use there.
bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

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
};

TEST(Memory, EveryShapeOfDocumentConvertsInBoundedMemory) {
    const Shape shapes[] = {
        {"one paragraph", OneParagraph},
        {"one word", [](std::size_t n) { return Pathological("huge-word", n); }},
        {"attribute changes", [](std::size_t n) { return Pathological("attribute-soup", n); }},
    };
    const fs::path dir = fs::temp_directory_path() / ("pfs-memory-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<std::vector<std::string>> formats{{"-t", "text"}, {"-t", "html"}, {"-t", "odt"},
                                                      {"-t", "fodt"}};
    for (const Shape& shape : shapes) {
        const fs::path in = dir / "doc.pfs";
        {
            // Made and freed before the child starts: a child's peak counts
            // what the process held when it forked.
            const Bytes doc = MakeDocument(Variants()[0], shape.body(kBody), true);
            std::ofstream f(in, std::ios::binary);
            f.write(reinterpret_cast<const char*>(doc.data()), static_cast<std::streamsize>(doc.size()));
        }
        for (const auto& format : formats) {
            std::vector<std::string> args = format;
            args.insert(args.end(), {in.string(), "-o", (dir / "out").string()});
            const long peak = PeakKiB(args);
            EXPECT_GT(peak, 0) << shape.name << " " << format[1];
            if (!UnderAddressSanitizer()) {
                EXPECT_LT(peak, kBoundKiB) << shape.name << " " << format[1] << ": " << peak << " KiB";
            }
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace robust
