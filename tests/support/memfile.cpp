/*
 * Answers the module's read, seek and tell calls from a byte vector. The constructor puts three
 * free functions into the host's table, and each finds its MemoryFile again through the owner
 * pointer. All three share one position: Seek sets it, Read moves it on, Tell reports it.
 */
#include "support/memfile.h"

#include <algorithm>
#include <cstring>

namespace pfstest {
namespace {

MemoryFile* Self(HostFile* host) { return reinterpret_cast<MemoryHostFile*>(host)->owner; }

std::int32_t Read(HostFile* host, void* buffer, std::uint32_t count, std::uint32_t* got) {
    MemoryFile* f = Self(host);
    ++f->reads;
    if (f->failAllReads || f->reads == f->failReadAt) {
        *got = 0;
        if (f->logCalls) {
            f->calls.push_back("Read " + std::to_string(count) + " at " + std::to_string(f->position) +
                               ": failed");
        }
        return 1;
    }
    const std::uint32_t size = static_cast<std::uint32_t>(f->bytes.size());
    // Seek accepts positions past the end, so the difference must not wrap: 10 bytes at position
    // 12 leave 0, not about 4 billion.
    const std::uint32_t left = f->position < size ? size - f->position : 0;
    const std::uint32_t n = std::min({count, left, f->maxRead});
    if (n > 0) std::memcpy(buffer, f->bytes.data() + f->position, n);
    // The position and bytesHandedOut follow the bytes really copied; reportExtra changes just the
    // count the caller is told.
    f->position += n;
    f->bytesHandedOut += n;
    *got = n + f->reportExtra;
    if (f->logCalls) {
        f->calls.push_back("Read " + std::to_string(count) + " at " +
                           std::to_string(f->position - n) + ": " + std::to_string(*got));
    }
    return 0;
}

std::int32_t Seek(HostFile* host, std::int32_t origin, std::uint32_t offset) {
    MemoryFile* f = Self(host);
    ++f->seeks;
    if (f->logCalls) f->calls.push_back("Seek " + std::to_string(origin) + " " + std::to_string(offset));
    if (f->failSeeks || origin != 0) return 1;
    f->position = offset;
    return 0;
}

std::int32_t Tell(HostFile* host, std::uint32_t* position) {
    MemoryFile* f = Self(host);
    ++f->tells;
    *position = f->position;
    if (f->logCalls) f->calls.push_back("Tell: " + std::to_string(f->position));
    return 0;
}

}  // namespace

MemoryFile::MemoryFile(std::vector<std::uint8_t> data) : bytes(std::move(data)) {
    host.host.reserved0 = nullptr;
    host.host.Read = &Read;
    host.host.reserved2 = nullptr;
    host.host.Seek = &Seek;
    host.host.Tell = &Tell;
    host.owner = this;
}

}  // namespace pfstest
