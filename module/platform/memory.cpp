#include "platform/memory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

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
    std::uint32_t lockCount;
    std::size_t bytes;
};

namespace {

// The caller's bytes start this far into a block, suitably aligned.
constexpr std::size_t kHeaderBytes =
    (sizeof(MemBlock) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
    alignof(std::max_align_t);

constexpr std::uint32_t kLocalHeap = 1;
constexpr std::uint32_t kGlobalHeap = 2;

std::atomic<unsigned> failAt{0};
std::atomic<unsigned> allocations{0};

// The chains of live blocks, one per heap, and the lock that guards both.
std::mutex chainLock;
MemBlock* localChain = nullptr;
MemBlock* globalChain = nullptr;

MemBlock*& Chain(std::uint32_t heap) { return heap == kLocalHeap ? localChain : globalChain; }

unsigned char* DataOf(MemBlock* block) {
    return reinterpret_cast<unsigned char*>(block) + kHeaderBytes;
}

MemHandle Allocate(std::size_t bytes, std::uint32_t heap) {
    const unsigned n = allocations.fetch_add(1) + 1;
    unsigned target = n;
    if (failAt.compare_exchange_strong(target, 0)) return nullptr;
    if (bytes > SIZE_MAX - kHeaderBytes) return nullptr;
    void* raw = std::calloc(1, kHeaderBytes + bytes);
    if (raw == nullptr) return nullptr;
    auto* block = new (raw) MemBlock{nullptr, nullptr, heap, 0, bytes};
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

void* LocalLock(MemHandle handle) {
    if (handle == nullptr) return nullptr;
    ++handle->lockCount;
    return DataOf(handle);
}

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

void* GlobalLock(MemHandle handle) {
    if (handle == nullptr) return nullptr;
    ++handle->lockCount;
    return DataOf(handle);
}

void GlobalUnlock(MemHandle handle) {
    if (handle != nullptr && handle->lockCount > 0) --handle->lockCount;
}

void GlobalFree(MemHandle handle) { Release(handle, kGlobalHeap); }

void FailNthAllocation(unsigned n) {
    allocations.store(0);
    failAt.store(n);
}

unsigned AllocationCount() { return allocations.load(); }

}  // namespace pfs::platform
