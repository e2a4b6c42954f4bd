#include "platform/memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace pfs::platform {

// Each block carries a header in front of the caller's bytes, so that an
// address can be traced back to its handle and foreign addresses refused.
struct MemBlock {
    std::uint32_t magic;
    std::uint32_t lockCount;
    std::size_t bytes;
    alignas(std::max_align_t) unsigned char data[1];
};

namespace {

constexpr std::uint32_t kLocalMagic = 0x4C4F4341;   // "LOCA"
constexpr std::uint32_t kGlobalMagic = 0x474C4F42;  // "GLOB"

std::atomic<unsigned> failAt{0};
std::atomic<unsigned> allocations{0};

MemHandle Allocate(std::size_t bytes, std::uint32_t magic) {
    const unsigned n = allocations.fetch_add(1) + 1;
    const unsigned target = failAt.load();
    if (target != 0 && n == target) {
        failAt.store(0);
        return nullptr;
    }
    void* raw = std::calloc(1, offsetof(MemBlock, data) + bytes);
    if (raw == nullptr) return nullptr;
    auto* block = new (raw) MemBlock;
    block->magic = magic;
    block->lockCount = 0;
    block->bytes = bytes;
    return block;
}

void Release(MemHandle handle) {
    if (handle == nullptr) return;
    handle->magic = 0;
    handle->~MemBlock();
    std::free(handle);
}

}  // namespace

MemHandle LocalAlloc(std::size_t bytes) { return Allocate(bytes, kLocalMagic); }

void* LocalLock(MemHandle handle) {
    if (handle == nullptr) return nullptr;
    ++handle->lockCount;
    return handle->data;
}

MemHandle LocalHandle(const void* address) {
    if (address == nullptr) return nullptr;
    auto* bytes = static_cast<const unsigned char*>(address);
    auto* block = reinterpret_cast<MemBlock*>(const_cast<unsigned char*>(bytes) -
                                              offsetof(MemBlock, data));
    return block->magic == kLocalMagic ? block : nullptr;
}

void LocalFree(MemHandle handle) { Release(handle); }

MemHandle GlobalAlloc(std::size_t bytes) { return Allocate(bytes, kGlobalMagic); }

void* GlobalLock(MemHandle handle) {
    if (handle == nullptr) return nullptr;
    ++handle->lockCount;
    return handle->data;
}

void GlobalUnlock(MemHandle handle) {
    if (handle != nullptr && handle->lockCount > 0) --handle->lockCount;
}

void GlobalFree(MemHandle handle) { Release(handle); }

void FailNthAllocation(unsigned n) {
    allocations.store(0);
    failAt.store(n);
}

unsigned AllocationCount() { return allocations.load(); }

}  // namespace pfs::platform
