// libFuzzer target: bytes as a disk image or archive file, walked with
// every entry read (fuzz/harness/container_harness.h).
#include <cstdio>
#include <cstdlib>

#include "harness/container_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        pfsfuzz::RunContainerInput(data, size);
    } catch (const pfsfuzz::Finding& finding) {
        std::fprintf(stderr, "finding: %s\n", finding.what());
        std::abort();
    }
    return 0;
}
