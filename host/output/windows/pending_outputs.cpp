// Unfinished outputs on Windows, removed when pfsconv is stopped (Ctrl+C):
// the temporary file is made with CreateFileW, its name kept in a fixed
// slot that the stop handler reads.
#include "host/output/pending_outputs.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "host/platform/windows/wide.h"

namespace pfshost {

namespace {

constexpr int kPendingSlots = 64;
constexpr std::size_t kPendingPathMax = 4096;
wchar_t gPendingPath[kPendingSlots][kPendingPathMax];
std::atomic<int> gPendingState[kPendingSlots];   // free (0), being filled (1), naming a file (2)
std::atomic<unsigned> gCounter{0};

// Makes a new file from templ, its XXXXXX replaced; the handle, or
// INVALID_HANDLE_VALUE with the name it last tried.
HANDLE CreateUnique(std::vector<char>& templ, std::wstring& name) {
    const std::size_t x = std::string(templ.data()).rfind("XXXXXX");
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[7];
        const unsigned n = (GetCurrentProcessId() * 7919u + gCounter.fetch_add(1)) % 0x1000000u;
        std::snprintf(suffix, sizeof suffix, "%06x", n);
        if (x != std::string::npos) std::memcpy(templ.data() + x, suffix, 6);
        name = windows::Wide(templ.data());
        HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

int PendingOutput::Create(std::vector<char>& templ) {
    std::wstring name;
    int slot = -1;
    for (int i = 0; i < kPendingSlots && slot < 0; ++i) {
        int expected = 0;
        if (gPendingState[i].compare_exchange_strong(expected, 1)) slot = i;
    }
    HANDLE h = CreateUnique(templ, name);
    if (h == INVALID_HANDLE_VALUE) {
        if (slot >= 0) gPendingState[slot].store(0);
        return -1;
    }
    if (slot >= 0 && name.size() < kPendingPathMax) {
        std::wmemcpy(gPendingPath[slot], name.c_str(), name.size() + 1);
        gPendingState[slot].store(2);
        slot_ = slot;
    } else if (slot >= 0) {
        gPendingState[slot].store(0);
    }
    return ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
}

void PendingOutput::Release() {
    if (slot_ >= 0) gPendingState[slot_].store(0);
    slot_ = -1;
}

void RemovePendingOutputs() noexcept {
    for (int i = 0; i < kPendingSlots; ++i) {
        if (gPendingState[i].load() == 2) DeleteFileW(gPendingPath[i]);
    }
}

}  // namespace pfshost
