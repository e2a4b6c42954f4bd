// libFuzzer target: the module through its entry points, driven by a
// hostile host whose plan and document come from the input.
#include <cstdio>
#include <cstdlib>

#include "harness/module_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        pfsfuzz::RunModuleInput(data, size);
    } catch (const pfsfuzz::Finding& finding) {
        std::fprintf(stderr, "finding: %s\n", finding.what());
        std::abort();
    }
    return 0;
}
