#include "host/output/pending_outputs.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <string>

namespace pfshost {

namespace {

// Fixed slots, each free (0), being filled (1) or naming a file (2), for
// RemovePendingOutputs, which a signal handler may call.
constexpr int kPendingSlots = 64;
constexpr std::size_t kPendingPathMax = 4096;
char gPendingPath[kPendingSlots][kPendingPathMax];
std::atomic<int> gPendingState[kPendingSlots];

// Replaces the XXXXXX that ends name with letters and digits drawn at
// random, as mkstemp does (without entropy yet, from the process, the
// clock and the attempt).
void FillRandom(char* name, unsigned attempt) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uint8_t drawn[6] = {};
    if (::getrandom(drawn, sizeof drawn, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof drawn)) {
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::uint64_t mix = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
        mix = (mix + attempt) * 0x9E3779B97F4A7C15u;
        for (std::size_t i = 0; i < sizeof drawn; ++i) drawn[i] = static_cast<std::uint8_t>(mix >> (8 * i + 16));
    }
    char* x = name + std::strlen(name) - sizeof drawn;
    for (std::size_t i = 0; i < sizeof drawn; ++i) x[i] = kLetters[drawn[i] % (sizeof kLetters - 1)];
}

// Links fd under a name of pattern (ending in XXXXXX), written into into,
// tried as often as glibc's mkstemp tries.
int LinkUnder(int fd, const std::string& pattern, char* into) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (unsigned attempt = 0; attempt < 62u * 62u * 62u; ++attempt) {
        std::memcpy(into, pattern.c_str(), pattern.size() + 1);
        FillRandom(into, attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, into, AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

int PendingOutput::Link(int fd, std::vector<char>& templ) {
    const std::string pattern(templ.data());
    if (!pattern.ends_with("XXXXXX")) {
        errno = EINVAL;   // as mkstemp answers
        return -1;
    }
    for (int i = 0; pattern.size() < kPendingPathMax && i < kPendingSlots; ++i) {
        int expected = 0;
        if (!gPendingState[i].compare_exchange_strong(expected, 1)) continue;
        // Until the link is made the slot names no file of this output: a
        // name tried may be another's.
        if (LinkUnder(fd, pattern, gPendingPath[i]) != 0) {
            const int e = errno;
            gPendingState[i].store(0);
            errno = e;
            return -1;
        }
        gPendingState[i].store(2);
        std::memcpy(templ.data(), gPendingPath[i], pattern.size() + 1);
        slot_ = i;
        return 0;
    }
    // No slot free, or a name longer than a slot: not removable on a
    // signal; still removed on failure.
    return LinkUnder(fd, pattern, templ.data());
}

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
