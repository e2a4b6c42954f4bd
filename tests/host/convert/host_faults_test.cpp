// The host library when memory runs out and when its inputs are the fuzz
// inputs: every allocation of a conversion can fail, and the conversion
// then reports the failure, leaves no output and no temporary file behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "harness/host_harness.h"
#include "pfshost/convert.h"
#include "pathological.h"
#include "support/disk/files.h"
#include "support/kept_inputs.h"

// ---- A global allocator that fails the n-th allocation while armed ------

namespace {
long failAt = 0;       // 0: never
long allocations = 0;  // counted while counting is on
bool counting = false;
}  // namespace

namespace {
void* Allocate(std::size_t size) {
    if (counting) {
        ++allocations;
        if (allocations == failAt) throw std::bad_alloc();
    }
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
}  // namespace

// The replacements pair malloc with free; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

// minizip, which packages the ODT, keeps what it allocated for an entry
// when that entry cannot be begun; its leak under injected failures is its
// own; leaks of our own code still show.
extern "C" const char* __lsan_default_suppressions() { return "leak:zipOpenNewFileInZip4_64\n"; }

namespace robust {
namespace {

namespace fs = std::filesystem;
using pfstest::ReadText;
using pfstest::WriteFile;

struct Armed {
    explicit Armed(long n) {
        allocations = 0;
        failAt = n;
        counting = true;
    }
    ~Armed() {
        counting = false;
        failAt = 0;
    }
};

TEST(HostFaults, EveryAllocationOfAConversionCanFail) {
    struct Case {
        const char* variant;
        pfshost::Format format;
        const char* extension;
        bool sampled;  // only some allocations fail: the ODT's two readings make many
    };
    const Case cases[] = {
        {"write-b", pfshost::Format::Text, ".txt", false},
        {"ibm", pfshost::Format::Markdown, ".md", false},
        {"firstchoice3", pfshost::Format::Html, ".html", false},
        {"prowrite1", pfshost::Format::Json, ".jsonl", false},
        {"firstchoice2", pfshost::Format::Odt, ".odt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        const Variant* v = FindVariant(c.variant);
        ASSERT_NE(v, nullptr);
        pfstest::TempDir dir("pfs-robust");
        const fs::path input = dir.path() / "doc.pfs";
        WriteFile(input, SampleDocument(*v, 3000));
        const std::string inputName = input.string();
        const std::string output = (dir.path() / (std::string("doc") + c.extension)).string();
        pfshost::ConvertOptions options;
        options.format = c.format;

        // A clean conversion: the reference output and the allocations it
        // makes (after a first one that loads the module and code page).
        ASSERT_TRUE(pfshost::ConvertFile(input.string(), output, options).Ok());
        long total = 0;
        {
            Armed counter(0);
            ASSERT_TRUE(pfshost::ConvertFile(input.string(), output, options).Ok());
            total = allocations;
        }
        const std::string reference = ReadText(output);
        fs::remove(output);
        ASSERT_GT(total, 0);

        // Each allocation in turn fails (a sample of them in ODT).
        const long step = c.sampled ? std::max(1L, total / 400) : 1;
        std::vector<long> escaped, leftBehind, wrongOutput;
        for (long n = 1; n <= total; n += step) {
            pfshost::ConvertResult r;
            bool threw = false;
            {
                Armed armed(n);
                try {
                    r = pfshost::ConvertFile(inputName, output, options);
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
            }
            if (threw) {
                escaped.push_back(n);
            } else if (r.Ok()) {
                // Survived the failure: then the output is whole.
                if (ReadText(output) != reference) wrongOutput.push_back(n);
                fs::remove(output);
            } else {
                EXPECT_NE(r.message.find("doc"), std::string::npos) << r.message;
            }
            // Nothing half-written: no output, no temporary file.
            if (dir.Names() != std::vector<std::string>{"doc.pfs"}) leftBehind.push_back(n);
            for (const auto& e : fs::directory_iterator(dir.path())) {
                if (e.path() != input) fs::remove(e.path());
            }
        }
        auto list = [](const std::vector<long>& at) {
            std::string s;
            for (std::size_t i = 0; i < at.size() && i < 10; ++i) s += " " + std::to_string(at[i]);
            return s + (at.size() > 10 ? " ..." : "");
        };
        EXPECT_TRUE(escaped.empty()) << escaped.size() << " of " << total
                                     << " failed allocations escaped ConvertFile as exceptions, at" << list(escaped);
        EXPECT_TRUE(leftBehind.empty()) << leftBehind.size() << " left a file behind, at" << list(leftBehind);
        EXPECT_TRUE(wrongOutput.empty()) << wrongOutput.size() << " gave a wrong output, at" << list(wrongOutput);
    }
}

TEST(Replay, HostRegressionsRunClean) {
    for (const char* folder : {"regressions/host", "corpus/host"}) {
        for (const fs::path& file : pfstest::KeptInputs(fs::path(PFS_FUZZ_DIR) / folder)) {
            SCOPED_TRACE(file.string());
            std::ifstream in(file, std::ios::binary);
            const Bytes bytes(std::istreambuf_iterator<char>(in), {});
            try {
                pfsfuzz::RunHostInput(bytes.data(), bytes.size(), "");
            } catch (const pfsfuzz::Finding& finding) {
                ADD_FAILURE() << "finding: " << finding.what();
            }
        }
    }
}

}  // namespace
}  // namespace robust
