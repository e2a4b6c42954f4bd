// The process's limit on temporary files, set for the life of an object
// and given back after it.
#pragma once

#include <cstdint>

#include "pfshost/temporary_limit.h"

namespace pfstest {

class TemporaryLimitSet {
public:
    explicit TemporaryLimitSet(std::uint64_t bytes) : old_(pfshost::TemporaryLimit()) {
        pfshost::SetTemporaryLimit(bytes);
    }
    ~TemporaryLimitSet() { pfshost::SetTemporaryLimit(old_); }
    TemporaryLimitSet(const TemporaryLimitSet&) = delete;
    TemporaryLimitSet& operator=(const TemporaryLimitSet&) = delete;

private:
    std::uint64_t old_;
};

}  // namespace pfstest
