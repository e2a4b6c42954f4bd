// A HostFile over bytes that stay where they are: the least a host can do
// to hand the module a document that is already in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pfsfilter/pfsfilter.h"

namespace pfsbench {

struct SpanFile {
    HostFile host;  // first: a HostFile* of ours is a SpanFile*
    const std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t position;

    SpanFile(const std::uint8_t* bytes, std::size_t count)
        : host{nullptr, &Read, nullptr, &Seek, &Tell},
          data(bytes),
          size(static_cast<std::uint32_t>(count)),
          position(0) {}

    HostFile* Host() { return &host; }

private:
    static SpanFile* Self(HostFile* h) { return reinterpret_cast<SpanFile*>(h); }

    static std::int32_t Read(HostFile* h, void* buffer, std::uint32_t count, std::uint32_t* got) {
        SpanFile* f = Self(h);
        const std::uint32_t left = f->position < f->size ? f->size - f->position : 0;
        const std::uint32_t n = count < left ? count : left;
        if (n > 0) std::memcpy(buffer, f->data + f->position, n);
        f->position += n;
        *got = n;
        return 0;
    }
    static std::int32_t Seek(HostFile* h, std::int32_t origin, std::uint32_t offset) {
        if (origin != 0) return 1;
        Self(h)->position = offset;
        return 0;
    }
    static std::int32_t Tell(HostFile* h, std::uint32_t* position) {
        *position = Self(h)->position;
        return 0;
    }
};

}  // namespace pfsbench
