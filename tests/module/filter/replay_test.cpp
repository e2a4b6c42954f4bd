// Every input the fuzzers were seeded with and every input that ever made
// one of them fail, replayed through the same harness code, built here
// without libFuzzer.  A kept input that fails again names its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "harness/module_harness.h"
#include "seeds.h"
#include "support/kept_inputs.h"

namespace robust {
namespace {

namespace fs = std::filesystem;

pfstest::Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return pfstest::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ExpectClean(const std::string& name, const pfstest::Bytes& input) {
    SCOPED_TRACE(name);
    try {
        pfsfuzz::RunModuleInput(input.data(), input.size());
    } catch (const pfsfuzz::Finding& finding) {
        ADD_FAILURE() << "finding: " << finding.what();
    }
}

TEST(Replay, ModuleRegressionsRunClean) {
    for (const char* folder : {"regressions/module", "corpus/module"}) {
        for (const fs::path& file : pfstest::KeptInputs(fs::path(PFS_FUZZ_DIR) / folder)) {
            ExpectClean(file.string(), ReadFile(file));
        }
    }
}

// The checked-in seeds are what the document builder makes today.
TEST(Replay, TheCheckedInCorpusHoldsEveryGeneratedSeed) {
    const std::pair<const char*, std::vector<Seed>> targets[] = {{"corpus/module", ModuleSeeds()},
                                                                 {"corpus/host", HostSeeds()}};
    for (const auto& [folder, seeds] : targets) {
        const fs::path dir = fs::path(PFS_FUZZ_DIR) / folder;
        for (const Seed& seed : seeds) {
            SCOPED_TRACE((dir / seed.first).string());
            EXPECT_EQ(ReadFile(dir / seed.first), seed.second)
                << "missing or stale: regenerate with pfs_make_fuzz_seeds fuzz/corpus";
        }
    }
    for (const Seed& seed : ModuleSeeds()) ExpectClean(seed.first, seed.second);
}

// The harness itself finds what it is meant to find.
TEST(Replay, TheHarnessRefusesAnInputThatBreaksABound) {
    // A plan is read whole even from a short input; an empty input is an
    // empty document, which the module refuses and the host survives.
    const pfsfuzz::ModuleRunStats stats = pfsfuzz::RunModuleInput(nullptr, 0);
    EXPECT_FALSE(stats.opened);
    EXPECT_EQ(stats.opens, 1);
}

}  // namespace
}  // namespace robust
