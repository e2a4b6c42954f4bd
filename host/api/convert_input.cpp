// The inputs a caller opens itself (pfshost/input.h) and their conversion:
// the caller's Input reaches the module through an InputSource over it
// (host/input/caller_input.h).
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/convert/conversion.h"
#include "host/input/caller_input.h"
#include "host/input/hostfile.h"
#include "pfshost/convert.h"
#include "pfshost/input.h"

namespace pfshost {

Input::~Input() = default;

bool Input::Unchanged() { return true; }

std::string Input::Error() const { return {}; }

std::uint64_t BytesInput::Size() const { return bytes_.size(); }

std::int64_t BytesInput::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::uint64_t>(count, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, n);
    return static_cast<std::int64_t>(n);
}

// The host's own FileInput does the work.
struct DescriptorInput::File {
    File(int fd, std::uint64_t size, std::string name) : input(fd, size, std::move(name)) {}
    FileInput input;
};

DescriptorInput::DescriptorInput(int fd, std::uint64_t size, std::string name) {
    try {
        file_ = std::make_unique<File>(fd, size, std::move(name));
    } catch (...) {
        ::close(fd);   // owned from the start, as the file object would have closed it
        throw;
    }
}

DescriptorInput::~DescriptorInput() = default;

std::uint64_t DescriptorInput::Size() const { return file_->input.Size(); }

std::int64_t DescriptorInput::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    return file_->input.ReadAt(offset, buffer, count);
}

bool DescriptorInput::Unchanged() {
    file_->input.CheckUnchanged();
    return !file_->input.Failed();
}

std::string DescriptorInput::Error() const { return file_->input.Error(); }

ConvertResult ConvertInput(Input& input, const std::string& name, std::ostream& out, const ConvertOptions& options) {
    CallerInput in(input, name);
    return ConvertSource(in, name, out, options, nullptr);
}

}  // namespace pfshost
