// The memory services on POSIX systems, which have no local and global
// heaps of their own: both are kept here over the C library's allocator.
#include "platform/memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/faults.h"

namespace pfs::platform {

// Each block carries a header in front of the caller's bytes.  Live blocks
// of each heap are chained, so that an address can be traced back to its
// handle by looking it up rather than by reading memory in front of it: an
// address that is not one of ours (or one already freed) finds no handle
// and is never touched.
struct MemBlock {
    MemBlock* prev;
    MemBlock* next;
    std::uint32_t heap;
};

namespace {

// The caller's bytes start this far into a block, suitably aligned.
constexpr std::size_t kHeaderBytes =
    (sizeof(MemBlock) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
    alignof(std::max_align_t);

constexpr std::uint32_t kLocalHeap = 1;
constexpr std::uint32_t kGlobalHeap = 2;

// The chains of live blocks, one per heap, and the lock that guards both.
std::mutex chainLock;
MemBlock* localChain = nullptr;
MemBlock* globalChain = nullptr;

MemBlock*& Chain(std::uint32_t heap) { return heap == kLocalHeap ? localChain : globalChain; }

unsigned char* DataOf(MemBlock* block) {
    return reinterpret_cast<unsigned char*>(block) + kHeaderBytes;
}

MemHandle Allocate(std::size_t bytes, std::uint32_t heap) {
    if constexpr (kAllocationFaults) {
        if (RefuseThisAllocation()) return nullptr;
    }
    if (bytes > SIZE_MAX - kHeaderBytes) return nullptr;
    void* raw = std::calloc(1, kHeaderBytes + bytes);
    if (raw == nullptr) return nullptr;
    auto* block = new (raw) MemBlock{nullptr, nullptr, heap};
    const std::lock_guard<std::mutex> guard(chainLock);
    MemBlock*& head = Chain(heap);
    block->next = head;
    if (head != nullptr) head->prev = block;
    head = block;
    return block;
}

// Unchains and releases a block of the given heap; a handle that is not a
// live block of that heap is left alone.
void Release(MemHandle handle, std::uint32_t heap) {
    if (handle == nullptr) return;
    {
        const std::lock_guard<std::mutex> guard(chainLock);
        MemBlock*& head = Chain(heap);
        MemBlock* found = head;
        while (found != nullptr && found != handle) found = found->next;
        if (found == nullptr) return;
        if (found->prev != nullptr) found->prev->next = found->next;
        else head = found->next;
        if (found->next != nullptr) found->next->prev = found->prev;
    }
    handle->~MemBlock();
    std::free(handle);
}

}  // namespace

MemHandle LocalAlloc(std::size_t bytes) { return Allocate(bytes, kLocalHeap); }

// Blocks never move, so locking only turns a handle into its address.
void* LocalLock(MemHandle handle) { return handle == nullptr ? nullptr : DataOf(handle); }

MemHandle LocalHandle(const void* address) {
    if (address == nullptr) return nullptr;
    const std::lock_guard<std::mutex> guard(chainLock);
    for (MemBlock* block = localChain; block != nullptr; block = block->next) {
        if (DataOf(block) == address) return block;
    }
    return nullptr;
}

void LocalFree(MemHandle handle) { Release(handle, kLocalHeap); }

MemHandle GlobalAlloc(std::size_t bytes) { return Allocate(bytes, kGlobalHeap); }

void* GlobalLock(MemHandle handle) { return LocalLock(handle); }

void GlobalUnlock(MemHandle) {}

void GlobalFree(MemHandle handle) { Release(handle, kGlobalHeap); }

}  // namespace pfs::platform
