// StreamInput: a pipe or a device read as far as it is asked, what came
// kept for reads back.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/input/hostfile.h"
#include "host/base/byte_sizes.h"
#include "host/base/messages.h"
#include "host/base/printable.h"

namespace pfshost {

namespace {

// The largest read asked of the descriptor at a time.
constexpr std::size_t kPiece = std::size_t{1} << 16;

std::string InMemoryText() { return ByteSizeText(kStreamInMemory); }

}  // namespace

StreamInput::StreamInput(int fd, bool closes, std::string name)
    : fd_(fd), closes_(closes), name_(std::move(name)) {}

StreamInput::~StreamInput() {
    if (closes_ && fd_ >= 0) ::close(fd_);
}

bool StreamInput::Keep(const std::uint8_t* bytes, std::size_t count) {
    if (held_ < kStreamInMemory) {
        const std::size_t first = std::min<std::uint64_t>(count, kStreamInMemory - held_);
        memory_.insert(memory_.end(), bytes, bytes + first);
        held_ += first;
        bytes += first;
        count -= first;
    }
    if (count == 0) return true;
    if (!rest_.Open() || !rest_.WriteAt(held_ - kStreamInMemory, bytes, count)) {
        SetError("cannot keep " + PrintableName(name_) + " past its first " + InMemoryText() +
                 " (a document given as a file needs no temporary file): " + rest_.Why());
        return false;
    }
    held_ += count;
    return true;
}

// The descriptor is read in large pieces; what a piece brings beyond what
// was asked waits in ahead_, not yet part of what came, so that how far the
// input is read does not hang on how the writer's bytes arrive.
bool StreamInput::Pull(std::uint64_t upTo) {
    while (held_ < upTo) {
        if (aheadAt_ == ahead_.size()) {
            if (ended_) break;
            ahead_.resize(kPiece);
            aheadAt_ = 0;
            const ssize_t n = ::read(fd_, ahead_.data(), ahead_.size());
            if (n < 0) {
                ahead_.clear();
                if (errno == EINTR) continue;
                SetError(name_ == "standard input"
                             ? std::string("reading standard input failed: ") + std::strerror(errno) +
                                   "; give the document as a file name instead"
                             : "reading " + PrintableName(name_) + " failed: " + std::strerror(errno) +
                                   "; check the file");
                return false;
            }
            ahead_.resize(static_cast<std::size_t>(n));
            if (n == 0) ended_ = true;
            continue;
        }
        const std::size_t take = std::min<std::uint64_t>(upTo - held_, ahead_.size() - aheadAt_);
        if (held_ + take > kMaxInputSize) {
            SetError(TooLargeMessage(name_));
            return false;
        }
        if (!Keep(ahead_.data() + aheadAt_, take)) return false;
        aheadAt_ += take;
    }
    return true;
}

bool StreamInput::Serve(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
    if (offset < kStreamInMemory) {
        const std::size_t first = std::min<std::uint64_t>(count, kStreamInMemory - offset);
        std::memcpy(buffer, memory_.data() + offset, first);
        offset += first;
        buffer += first;
        count -= first;
    }
    if (count == 0 || rest_.ReadAt(offset - kStreamInMemory, buffer, count)) return true;
    SetError("reading back what came of " + PrintableName(name_) +
             " from its temporary file failed (a document given as a file needs none): " + rest_.Why());
    return false;
}

std::int64_t StreamInput::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    if (offset + count > held_ && !Pull(offset + count)) return -1;
    if (offset >= held_) return 0;
    const std::size_t n = std::min<std::uint64_t>(count, held_ - offset);
    if (!Serve(offset, static_cast<std::uint8_t*>(buffer), n)) return -1;
    return static_cast<std::int64_t>(n);
}

bool StreamInput::StopReading() {
    if (ended_ && aheadAt_ == ahead_.size()) return false;
    const std::uint64_t before = held_;
    const bool ok = Pull(held_ + 1);
    ended_ = true;
    ahead_.clear();
    aheadAt_ = 0;
    const bool more = ok && held_ > before;
    held_ = before;   // the byte that told is not part of the input
    return more;
}

}  // namespace pfshost
