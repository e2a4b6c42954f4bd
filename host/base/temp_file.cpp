/*
 * Keeps bytes in an unnamed file and charges each file's extent to one process-wide total. A write
 * that extends the file first claims the growth from that total, and the destructor gives the
 * file's whole claim back. The total and its limit are atomics, so files on different threads can
 * share them. A failed operation leaves either the limit flag or an errno behind, from which the
 * message for the user is built.
 */
#include "host/base/temp_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "host/base/byte_sizes.h"
#include "host/base/printable.h"

namespace pfshost {

namespace {

std::atomic<std::uint64_t> gLimit{kDefaultTemporaryLimit};
// What every temporary file of the process holds now.
std::atomic<std::uint64_t> gHeld{0};

// Counts more bytes as held unless that passes the limit.
bool Take(std::uint64_t more) {
    const std::uint64_t limit = gLimit.load();
    std::uint64_t held = gHeld.load();
    // A failed exchange reloads held, so the limit is tested again against the new total; two
    // threads cannot both claim the last free bytes.
    do {
        // Testing more against the limit first keeps the subtraction from wrapping. With a limit
        // of 100 and more at 30, the claim is refused once held exceeds 70; a limit of 0 refuses
        // nothing.
        if (limit != 0 && (more > limit || held > limit - more)) return false;
    } while (!gHeld.compare_exchange_weak(held, held + more));
    return true;
}

int Seek(std::FILE* f, std::uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(f, static_cast<long long>(offset), SEEK_SET);
#else
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET);
#endif
}

}  // namespace

void SetTemporaryLimit(std::uint64_t bytes) noexcept { gLimit.store(bytes); }

std::uint64_t TemporaryLimit() noexcept { return gLimit.load(); }

TempFile::~TempFile() {
    if (file_) std::fclose(file_);
    gHeld.fetch_sub(size_);
}

bool TempFile::Open() {
    if (!file_) file_ = OpenUnnamedFile();
    if (!file_) error_ = errno;
    return file_ != nullptr;
}

// The seek before each transfer is also what C asks between a write and a
// read of the same stream.
bool TempFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    overLimit_ = false;
    // Only growth is claimed: with size_ at 100, 50 bytes at offset 80 end at 130 and claim 30,
    // while a rewrite inside the file claims nothing. A gap left before offset counts as held too.
    const std::uint64_t end = offset + size;
    if (end > size_) {
        if (!Take(end - size_)) {
            overLimit_ = true;
            return false;
        }
        // Raised before the transfer so that size_ matches what was claimed even if the write then
        // fails; the destructor subtracts exactly this.
        size_ = end;
    }
    if (Seek(file_, offset) == 0 && std::fwrite(data, 1, size, file_) == size) return true;
    error_ = errno;
    return false;
}

// Writes go through stdio's buffer, so an error such as a full disk may show up only here.
bool TempFile::Flush() {
    if (std::fflush(file_) == 0) return true;
    error_ = errno;
    return false;
}

bool TempFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
    // Reaching the end of the file need not set errno, so an older value left there would be
    // reported as the cause.
    errno = 0;
    if (Seek(file_, offset) == 0 && std::fread(data, 1, size, file_) == size) return true;
    // A short read of a file that holds the bytes: the disk failed.
    error_ = errno != 0 ? errno : EIO;
    return false;
}

std::string TempFile::Why() const {
    // Comes first because a write refused by the limit leaves error_ as it was, with nothing in it
    // about the limit.
    if (overLimit_) {
        return "the temporary files passed their limit of " + ByteSizeText(gLimit.load()) +
               "; raise it with --temp-limit SIZE, or 0 for none";
    }
    const std::string folder = PrintableName(TemporaryFolder());
    if (error_ == ENOENT || error_ == ENOTDIR) {
        return "the temporary folder " + folder + " does not exist; create it, or set TMPDIR to a folder that does";
    }
    if (error_ == EACCES || error_ == EPERM || error_ == EROFS) {
        return "the temporary folder " + folder + " cannot be written (" + std::strerror(error_) +
               "); set TMPDIR to a folder you may write";
    }
    return std::string(std::strerror(error_)) + " in the temporary folder " + folder +
           "; make room there, or set TMPDIR to a folder with room, and try again";
}

}  // namespace pfshost
