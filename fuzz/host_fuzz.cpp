// libFuzzer target: document bytes through the host library into every
// output format, with the filter module the fuzz build instruments.
#include <cstdio>
#include <cstdlib>

#include "harness/host_harness.h"

#ifndef PFS_FUZZ_FILTER_MODULE
#error "PFS_FUZZ_FILTER_MODULE names the module the host loads"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        pfsfuzz::RunHostInput(data, size, PFS_FUZZ_FILTER_MODULE);
    } catch (const pfsfuzz::Finding& finding) {
        std::fprintf(stderr, "finding: %s\n", finding.what());
        std::abort();
    }
    return 0;
}
