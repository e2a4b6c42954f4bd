#include "host/output/pending_outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>


namespace pfshost {

namespace {

// Fixed slots, each free (0), being filled (1) or naming a file (2), for
// RemovePendingOutputs, which a signal handler may call.
constexpr int kPendingSlots = 64;
constexpr std::size_t kPendingPathMax = 4096;
char gPendingPath[kPendingSlots][kPendingPathMax];
std::atomic<int> gPendingState[kPendingSlots];

}  // namespace

int PendingOutput::Create(std::vector<char>& templ) {
    const std::size_t size = templ.size();
    if (size <= kPendingPathMax) {
        for (int i = 0; i < kPendingSlots; ++i) {
            int expected = 0;
            if (!gPendingState[i].compare_exchange_strong(expected, 1)) continue;
            std::memcpy(gPendingPath[i], templ.data(), size);
            gPendingState[i].store(2);
            const int fd = ::mkostemp(gPendingPath[i], O_CLOEXEC);
            if (fd < 0) {
                gPendingState[i].store(0);
                return fd;
            }
            std::memcpy(templ.data(), gPendingPath[i], size);
            slot_ = i;
            return fd;
        }
    }
    return ::mkostemp(templ.data(), O_CLOEXEC);  // not removable on a signal; still removed on failure
}

void PendingOutput::Release() {
    if (slot_ >= 0) gPendingState[slot_].store(0);
    slot_ = -1;
}

void RemovePendingOutputs() noexcept {
    for (int i = 0; i < kPendingSlots; ++i) {
        if (gPendingState[i].load() == 2) ::unlink(gPendingPath[i]);
    }
}

}  // namespace pfshost
