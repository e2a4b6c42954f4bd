// libFuzzer target: the names a batch is given, as a --files-from list,
// into the places and names of their outputs.
#include <cstdio>
#include <cstdlib>

#include "harness/batch_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        pfsfuzz::RunBatchNamesInput(data, size);
    } catch (const pfsfuzz::Finding& finding) {
        std::fprintf(stderr, "finding: %s\n", finding.what());
        std::abort();
    }
    return 0;
}
