// An input a caller opened itself (pfshost/input.h) as the module reads
// it: the conversion of ConvertInput and any reading of a stretch of a
// larger input (a document carved from a disk image) go through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "host/input/hostfile.h"
#include "pfshost/input.h"

namespace pfshost {

// The caller's input, which must outlive this object; its first failure is
// the reading's input error.  name is the input as messages name it.
class CallerInput final : public InputSource {
public:
    CallerInput(Input& input, std::string name) : input_(input), name_(std::move(name)) {}
    std::uint64_t Size() const override { return input_.Size(); }
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;
    void CheckUnchanged() override;

private:
    void Fail();

    Input& input_;
    std::string name_;
};

}  // namespace pfshost
