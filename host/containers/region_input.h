// A stretch of another input read as an input of its own: a document
// carved from a disk image is read where it lies in the image, never
// copied out of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pfshost/input.h"

namespace pfshost {

// The length bytes of whole from offset on; whole must outlive this object
// and hold them (a read past its end answers what it has).  Failures and
// changes are whole's.
class RegionInput final : public Input {
public:
    RegionInput(Input& whole, std::uint64_t offset, std::uint64_t length)
        : whole_(whole), offset_(offset), length_(length) {}
    std::uint64_t Size() const override { return length_; }
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;
    bool Unchanged() override { return whole_.Unchanged(); }
    std::string Error() const override { return whole_.Error(); }

private:
    Input& whole_;
    std::uint64_t offset_;
    std::uint64_t length_;
};

// Reads count bytes at offset of input, as many calls as it takes: the
// number read (fewer only where input ends), or -1 when a read failed.
std::int64_t ReadFully(Input& input, std::uint64_t offset, void* buffer, std::size_t count);

}  // namespace pfshost
