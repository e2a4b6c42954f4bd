// The container walker's fuzz seeds and kept findings, replayed through
// the fuzz target's own harness.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "harness/container_harness.h"
#include "support/kept_inputs.h"

namespace {

namespace fs = std::filesystem;

// Catching Finding inside the loop reports one input's failure and goes on to the next, so a
// single run lists every input with a finding, its path given by the trace. Any other exception
// leaves the loop and ends the test there.
TEST(Replay, ContainerSeedsAndRegressionsRunClean) {
    for (const char* folder : {"regressions/container", "corpus/container"}) {
        for (const fs::path& file : pfstest::KeptInputs(fs::path(PFS_FUZZ_DIR) / folder)) {
            SCOPED_TRACE(file.string());
            std::ifstream in(file, std::ios::binary);
            const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
            try {
                pfsfuzz::RunContainerInput(bytes.data(), bytes.size());
            } catch (const pfsfuzz::Finding& finding) {
                ADD_FAILURE() << "finding: " << finding.what();
            }
        }
    }
}

}  // namespace
