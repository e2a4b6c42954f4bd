// An opened image's bytes as an Input (through TSK, whatever the image's
// type: raw, split, E01, VMDK, VHD), for carving, which reads the image
// itself rather than its files.
#pragma once

#include <string>

#include "host/containers/container_libraries.h"

#include "pfshost/input.h"

namespace pfshost {

class ImageInput final : public Input {
public:
    // image stays TSK's; name is the image as messages name it.
    ImageInput(TSK_IMG_INFO& image, std::string name) : image_(image), name_(std::move(name)) {}
    std::uint64_t Size() const override;
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;
    std::string Error() const override { return error_; }

private:
    TSK_IMG_INFO& image_;
    std::string name_;
    std::string error_;
};

}  // namespace pfshost
