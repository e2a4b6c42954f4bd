// Every sample in every format, compared with the checked-in outputs in
// tests/golden/ (reviewed by eye; tools/update_goldens.sh writes them anew).
#include <gtest/gtest.h>

#include <filesystem>

#include "run.h"

namespace {

// Runs the converter over each .pfs file of the samples folder, once for each of four output
// extensions, and compares the text written with the stored file of the same name. When they
// differ, FirstDifference picks one line of each for the failure message.
const std::string kSamples = PFS_SAMPLES_DIR;
const std::string kGolden = PFS_GOLDEN_DIR;

// Where two texts first differ, as "line N: expected ... got ...".
std::string FirstDifference(const std::string& want, const std::string& got) {
    std::size_t line = 1, i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) {
        if (want[i] == '\n') ++line;
        ++i;
    }
    auto lineAt = [](const std::string& s, std::size_t at) {
        // The search starts before the difference, so a newline that itself differs still belongs
        // to the line it ends.
        const std::size_t b = s.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t start = b == std::string::npos ? 0 : b + 1;
        return s.substr(start, std::min<std::size_t>(s.find('\n', start) - start, 200));
    };
    return "line " + std::to_string(line) + ":\n  expected: " + lineAt(want, i) + "\n  got:      " + lineAt(got, i);
}

TEST(Golden, EverySampleInEveryFormat) {
    // OpenDocument output has golden tests of its own (tests/host/writers/odf).
    const char* formats[] = {"txt", "md", "html", "jsonl"};
    int samples = 0;
    for (const auto& e : std::filesystem::directory_iterator(kSamples)) {
        if (e.path().extension() != ".pfs") continue;
        ++samples;
        const std::string base = e.path().stem().string();
        for (const char* ext : formats) {
            SCOPED_TRACE(base + "." + ext);
            const std::string dir = clitest::ScratchDir();
            const std::string out = dir + "/" + base + "." + ext;
            const clitest::Outcome r = clitest::Run({e.path().string(), "-o", out});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            const std::string golden = kGolden + "/" + base + "." + ext;
            ASSERT_TRUE(clitest::Exists(golden)) << golden << " is missing; run tools/update_goldens.sh BUILD_DIR";
            const std::string want = clitest::ReadFile(golden);
            const std::string got = clitest::ReadFile(out);
            // EXPECT_EQ would print both documents in full.
            EXPECT_TRUE(want == got) << golden << " differs, " << FirstDifference(want, got)
                                     << "\nif the change is intended, run tools/update_goldens.sh BUILD_DIR and "
                                        "review the diff";
            std::filesystem::remove_all(dir);
        }
    }
    // An empty folder would pass the loop with nothing compared; adding a sample means raising
    // this count.
    EXPECT_EQ(samples, 7);
}

}  // namespace
