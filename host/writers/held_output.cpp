/*
 * Gathers output in memory until a piece no longer fits, then sends that piece and all later ones
 * to a temporary file. Copying out gives the memory first and the file after it, which is the
 * order of writing. A failed write drops both for good.
 */
#include "host/writers/held_output.h"

#include <stdexcept>
#include <vector>

namespace pfshost {

namespace {

// What is read back at a time.
constexpr std::size_t kCopyAt = Threshold(std::size_t{1} << 16, 64);

}  // namespace

bool HeldOutput::Write(std::string_view bytes) {
    if (dropped_) return false;
    // The test of held_ keeps the order: once the file holds bytes, even a small piece that would
    // fit in memory must follow them there. A piece is never split between the two.
    if (held_ == 0 && memory_.size() + bytes.size() <= kHeldInMemory) {
        memory_ += bytes;
        return true;
    }
    if (!file_) file_.emplace();
    if (!file_->Open() || !file_->WriteAt(held_, bytes.data(), bytes.size())) {
        Drop();
        return false;
    }
    held_ += bytes.size();
    return true;
}

void HeldOutput::Drop() {
    dropped_ = true;
    memory_.clear();
    memory_.shrink_to_fit();
    file_.reset();
    held_ = 0;
}

void HeldOutput::CopyTo(std::ostream& out) {
    CopyTo([&out](std::string_view bytes) { out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); });
}

void HeldOutput::CopyTo(const std::function<void(std::string_view)>& write) {
    write(memory_);
    memory_.clear();
    if (held_ == 0) return;
    const auto failed = [&](const char* what) {
        return std::runtime_error(std::string("the output held until its beginning was known could not be ") +
                                  what + " its temporary file: " + file_->Why());
    };
    if (!file_->Flush()) throw failed("written to");
    std::vector<char> buffer(kCopyAt);
    for (std::uint64_t at = 0; at < held_;) {
        const std::size_t n = held_ - at < buffer.size() ? static_cast<std::size_t>(held_ - at) : buffer.size();
        if (!file_->ReadAt(at, buffer.data(), n)) throw failed("read from");
        write(std::string_view(buffer.data(), n));
        at += n;
    }
    // Later writes start in memory again, then at the file's beginning.
    held_ = 0;
}

}  // namespace pfshost
