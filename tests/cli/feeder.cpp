/*
 * Streams a fixed set of bytes through a FIFO from a background thread and works out how much the
 * other end consumed. Both constructors go through Start, which launches the writer; Written and
 * the destructor go through Finish, which joins it. The count is a plain integer shared with the
 * thread, so it may be read only after that join.
 */
#include "feeder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <vector>

namespace clitest {

Feeder::Feeder(std::string path, std::string bytes, std::uint64_t zeros)
    : path_(std::move(path)), bytes_(std::move(bytes)), zeros_(zeros) {
    Start();
}

Feeder::Feeder(std::string path, File file) : path_(std::move(path)), file_(std::move(file.path)), zeros_(0) {
    Start();
}

void Feeder::Start() {
    ::signal(SIGPIPE, SIG_IGN);   // the reader stops first: writes then fail
    if (::mkfifo(path_.c_str(), 0600) != 0) return;
    writer_ = std::thread([this] {
        // Opened without blocking, so that a reader that never comes stops
        // the writer too.
        int fd = -1;
        // ENXIO means no reader has the FIFO open yet, so only that error is retried, until Finish
        // sets stop_.
        while ((fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO && !stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Past this point the descriptor blocks again, so a full FIFO makes put wait instead of
        // failing with EAGAIN.
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        auto put = [&](const char* data, std::size_t size) {
            for (std::size_t done = 0; done < size;) {
                const ssize_t n = ::write(fd, data + done, size - done);
                if (n <= 0) return false;
                done += static_cast<std::size_t>(n);
                written_ += static_cast<std::uint64_t>(n);
            }
            return true;
        };
        const std::vector<char> nothing(std::size_t{1} << 16, 0);
        bool open = put(bytes_.data(), bytes_.size());
        if (!file_.empty()) {
            std::ifstream in(file_, std::ios::binary);
            std::vector<char> piece(std::size_t{1} << 16);
            // A short last read fails the stream but still has a gcount, so the tail is sent:
            // 70000 bytes go as 65536, then 4464.
            while (open && in.read(piece.data(), static_cast<std::streamsize>(piece.size())).gcount() > 0) {
                open = put(piece.data(), static_cast<std::size_t>(in.gcount()));
            }
        }
        for (std::uint64_t left = zeros_; open && left > 0;) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, nothing.size()));
            open = put(nothing.data(), n);
            left -= n;
        }
        // Must precede close, while the FIFO's buffer still exists: 70000 written with 4464 unread
        // leaves 65536.
        int unread = 0;
        ::ioctl(fd, FIONREAD, &unread);
        written_ -= static_cast<std::uint64_t>(unread > 0 ? unread : 0);
        ::close(fd);
    });
}

void Feeder::Finish() {
    // Nothing to join if mkfifo failed or an earlier call already joined, so repeated calls are
    // harmless.
    if (!writer_.joinable()) return;
    stop_ = true;
    writer_.join();
}

Feeder::~Feeder() {
    Finish();
    ::unlink(path_.c_str());
}

std::uint64_t Feeder::Written() {
    Finish();
    return written_;
}

}  // namespace clitest
