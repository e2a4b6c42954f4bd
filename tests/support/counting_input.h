// Bytes held in memory, counting what is read of them, by the module or
// not: how a test sees which bytes a conversion reads and how often.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/input/hostfile.h"

namespace pfstest {

class CountingInput final : public pfshost::InputSource {
public:
    explicit CountingInput(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
        const std::int64_t n = pfshost::MemoryInput(bytes_).ReadAt(offset, buffer, count);
        if (n > 0) bytesRead += static_cast<std::uint64_t>(n);
        return n;
    }
    std::uint64_t bytesRead = 0;

private:
    const std::vector<std::uint8_t>& bytes_;
};

}  // namespace pfstest
