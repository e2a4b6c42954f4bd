// The module's memory services: a local heap for instance records and a
// global heap for buffered files.  Blocks are zero-filled, handed out by
// handle, and turned into an address by locking them.  On Windows these are
// the system's own heaps (memory_windows.cpp); elsewhere the module keeps
// them itself (memory_posix.cpp).
#pragma once

#include <cstddef>

namespace pfs::platform {

// A handle to one block; null when the block could not be had.
struct MemBlock;
using MemHandle = MemBlock*;

// Local heap (instance records).
MemHandle LocalAlloc(std::size_t bytes);       // zero-filled; null on failure
void* LocalLock(MemHandle handle);             // the block's address
MemHandle LocalHandle(const void* address);    // null unless a live local block's address
void LocalFree(MemHandle handle);              // ignores a null handle

// Global heap (buffered files).
MemHandle GlobalAlloc(std::size_t bytes);      // zero-filled; null on failure
void* GlobalLock(MemHandle handle);
void GlobalUnlock(MemHandle handle);
void GlobalFree(MemHandle handle);             // ignores a null handle

// Fault injection for tests, in the static core the tests link (not in the
// shipped module): the n-th allocation from now on (counting from 1, both
// heaps together) fails, and every one after it succeeds again.  0 turns
// injection off.  Not thread-safe against concurrent allocation tests; the
// module itself never calls it.
void FailNthAllocation(unsigned n);
// Allocations made so far (both heaps), for tests that fail each in turn.
unsigned AllocationCount();

}  // namespace pfs::platform
