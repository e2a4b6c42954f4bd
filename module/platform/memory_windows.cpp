// The memory services on Windows: the system's local heap for instance
// records and its global heap for buffered files, fixed zero-filled blocks
// whose handles the system keeps.
#include <windows.h>

#include "platform/faults.h"
#include "platform/memory.h"

namespace pfs::platform {

namespace {

// The system's handles are opaque pointers; ours name the same value.
MemHandle FromSystem(HANDLE handle) { return static_cast<MemHandle>(handle); }
HANDLE ToSystem(MemHandle handle) { return static_cast<HANDLE>(handle); }

}  // namespace

MemHandle LocalAlloc(std::size_t bytes) {
    if constexpr (kAllocationFaults) {
        if (RefuseThisAllocation()) return nullptr;
    }
    return FromSystem(::LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, bytes));
}

void* LocalLock(MemHandle handle) {
    if (handle == nullptr) return nullptr;
    return ::LocalLock(ToSystem(handle));
}

MemHandle LocalHandle(const void* address) {
    if (address == nullptr) return nullptr;
    return FromSystem(::LocalHandle(address));
}

void LocalFree(MemHandle handle) {
    if (handle != nullptr) ::LocalFree(ToSystem(handle));
}

MemHandle GlobalAlloc(std::size_t bytes) {
    if constexpr (kAllocationFaults) {
        if (RefuseThisAllocation()) return nullptr;
    }
    return FromSystem(::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes));
}

void* GlobalLock(MemHandle handle) {
    if (handle == nullptr) return nullptr;
    return ::GlobalLock(ToSystem(handle));
}

void GlobalUnlock(MemHandle handle) {
    if (handle != nullptr) ::GlobalUnlock(ToSystem(handle));
}

void GlobalFree(MemHandle handle) {
    if (handle != nullptr) ::GlobalFree(ToSystem(handle));
}

}  // namespace pfs::platform
