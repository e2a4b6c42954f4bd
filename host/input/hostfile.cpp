/*
 * Connects the module's C calls to an InputSource and opens the right source for a path. A call
 * arrives with a HostFile pointer, HostFileCalls finds the owning source from it, and the read
 * position kept there is shared by read, seek and tell. OpenInput makes a FileInput for a regular
 * file with a stated size and a StreamInput for the rest. A FileInput notes the time of change
 * before the first read, so that CheckUnchanged can compare it after the last one.
 */
#include "host/input/hostfile.h"

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "pfshost/kinds.h"
#include "host/platform/file_system.h"
#include "host/base/messages.h"
#include "host/base/printable.h"

namespace pfshost {

// The three HostFile entries the module calls.  They have C language
// linkage, the type the module calls them through.
struct HostFileCalls {
    // The cast relies on file being the first member of Bridge; the pointer must be one that
    // Host() gave.
    static InputSource* Owner(HostFile* self) {
        return reinterpret_cast<InputSource::Bridge*>(self)->owner;
    }
    // Answers 0 for success and 1 for failure. Fewer bytes than asked, or none at the end, is
    // still success; a failure leaves the position where it was and got at 0.
    static std::int32_t Read(HostFile* self, void* buffer, std::uint32_t count, std::uint32_t* got) {
        InputSource* in = Owner(self);
        ++in->reads;
        *got = 0;
        const std::int64_t n = in->ReadAt(in->position_, buffer, count);
        if (n < 0) return 1;
        // Called before the position moves, so that the watcher gets the offset at which these
        // bytes start.
        if (in->watcher_ && n > 0) in->watcher_->Read(in->position_, buffer, static_cast<std::size_t>(n));
        in->position_ += static_cast<std::uint64_t>(n);
        *got = static_cast<std::uint32_t>(n);
        return 0;
    }
    // Origin 0 counts from the start, 1 from the current position and 2 from the end. A position
    // past the end is accepted here; a file or memory source then reads 0 bytes.
    static std::int32_t Seek(HostFile* self, std::int32_t origin, std::uint32_t offset) {
        InputSource* in = Owner(self);
        ++in->seeks;
        switch (origin) {
        case 0: in->position_ = offset; return 0;
        case 1: in->position_ += offset; return 0;
        case 2: in->position_ = in->Size() + offset; return 0;
        default: return 1;
        }
    }
    static std::int32_t Tell(HostFile* self, std::uint32_t* position) {
        InputSource* in = Owner(self);
        ++in->tells;
        *position = static_cast<std::uint32_t>(in->position_ > kMaxInputSize ? kMaxInputSize : in->position_);
        return 0;
    }
};

extern "C" {
static std::int32_t HostRead(HostFile* self, void* buffer, std::uint32_t count, std::uint32_t* got) {
    return HostFileCalls::Read(self, buffer, count, got);
}
static std::int32_t HostSeek(HostFile* self, std::int32_t origin, std::uint32_t offset) {
    return HostFileCalls::Seek(self, origin, offset);
}
static std::int32_t HostTell(HostFile* self, std::uint32_t* position) {
    return HostFileCalls::Tell(self, position);
}
}

InputSource::InputSource() {
    bridge_.file.reserved0 = nullptr;
    bridge_.file.Read = &HostRead;
    bridge_.file.reserved2 = nullptr;
    bridge_.file.Seek = &HostSeek;
    bridge_.file.Tell = &HostTell;
    // The bridge points back at this very object, so a copied source would answer for the wrong
    // owner; the class forbids copying.
    bridge_.owner = this;
}

InputSource::~InputSource() = default;

// With 10 bytes held, a read of 5 at offset 8 gives 2, and one at offset 10 gives 0. The first
// test also keeps the subtraction from wrapping.
std::int64_t MemoryInput::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::uint64_t>(count, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, n);
    return static_cast<std::int64_t>(n);
}

FileInput::FileInput(int fd, std::uint64_t size, std::string name) : fd_(fd), size_(size), name_(std::move(name)) {
    fs::FileFacts facts;
    if (fs::Examine(fd_, facts)) {
        changedSeconds_ = facts.changedSeconds;
        changedNanoseconds_ = facts.changedNanoseconds;
    }
}

// Reads stop at size_, so a file that grew shows only here. Failing to examine the file counts as
// a change too.
void FileInput::CheckUnchanged() {
    fs::FileFacts facts;
    if (!fs::Examine(fd_, facts) || facts.size != size_ || facts.changedSeconds != changedSeconds_ ||
        facts.changedNanoseconds != changedNanoseconds_) {
        SetError(PrintableName(name_) + " changed while it was read; convert it again once nothing writes to it");
    }
}

FileInput::~FileInput() {
    if (fd_ >= 0) ::close(fd_);
}

// Loops until the whole count is read, as one system read may bring less; a short answer therefore
// means the end of the file as it was opened.
std::int64_t FileInput::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    if (offset >= size_) return 0;
    // Compared by subtraction so that offset + count cannot overflow: with size 100, 20 bytes at
    // offset 90 become 10.
    if (count > size_ - offset) count = static_cast<std::size_t>(size_ - offset);
    std::size_t done = 0;
    while (done < count) {
        const std::int64_t n = fs::ReadAt(fd_, static_cast<char*>(buffer) + done, count - done,
                                          offset + done);
        if (n < 0) {
            // A read interrupted by a signal is tried again from the same place, since done has
            // not moved.
            if (errno == EINTR) continue;
            SetError("reading " + PrintableName(name_) + " failed: " + std::strerror(errno) +
                     "; check the disk or copy the file elsewhere and try again");
            return -1;
        }
        // The count was already cut to the size at opening, so an end met here means the file is
        // now shorter.
        if (n == 0) {
            SetError(PrintableName(name_) + " shrank while it was read; convert it again once nothing writes to it");
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

namespace {

// What to do with a folder: on the command line a batch converts it,
// except in pfsconv.exe, which has no batch.
std::string FolderMessage(const std::string& shown, Advice advice) {
#ifdef _WIN32
    constexpr const char* kCommandLineAdvice = " (pfsconv.exe converts one document at a time: name each file)";
#else
    constexpr const char* kCommandLineAdvice = " (or convert a folder with -r DIR)";
#endif
    return shown + " is a folder, not a document; give a document file" +
           (advice == Advice::CommandLine ? kCommandLineAdvice
                                          : " (a folder's documents are converted one file at a time)");
}

// A pipe, a terminal or a device is judged by its first bytes, so that
// what is none of the seven kinds is refused at once (/dev/zero is not read
// for long); a document is read on as the conversion asks.
void OpenStream(int fd, bool closes, const std::string& name, OpenedInput& r) {
    // From here the source owns fd when closes is true, so each early return below closes it by
    // destroying in.
    auto in = std::make_unique<StreamInput>(fd, closes, name);
    std::uint8_t head[kIdentifyBytes];
    // The source keeps these bytes, so the module can read them again from offset 0 although a
    // pipe cannot be rewound.
    const std::int64_t n = in->ReadAt(0, head, sizeof head);
    if (n < 0) {
        r.error = in->Error();
        return;
    }
    if (n == 0) {
        r.error = name == "standard input" ? "standard input is empty; pipe a document into pfsconv or give its file name"
                                           : EmptyMessage(name);
        r.notADocument = true;
        return;
    }
    const std::span<const std::uint8_t> first(head, static_cast<std::size_t>(n));
    if (!IdentifyBytes(first)) {
        r.error = UnidentifiedMessage(name, first);
        r.notADocument = true;
        return;
    }
    r.source = std::move(in);
}

}  // namespace

// Either source is set or error is. Until a source takes fd over, each path that gives up must
// close it.
OpenedInput OpenInput(const std::string& path, Advice advice) {
    OpenedInput r;
    if (path == "-") {
        OpenStream(STDIN_FILENO, false, "standard input", r);
        return r;
    }

    const std::string shown = PrintableName(path);   // in messages
    const int fd = fs::OpenForReading(path);
    if (fd < 0) {
        // Saved at once, because building the messages may change errno.
        const int e = errno;
        std::string what;
        if (e == EISDIR) {
            r.error = FolderMessage(shown, advice);
            return r;
        }
        if (e == ENOENT) what = "no such file; check the name and the folder";
        else if (e == EACCES) what = "permission denied; check the file's permissions";
        else what = std::string(std::strerror(e)) + "; check the file";
        r.error = "cannot open " + shown + ": " + what;
        return r;
    }
    fs::FileFacts st;
    if (!fs::Examine(fd, st)) {
        // The message is built before the close, which could overwrite errno.
        r.error = "cannot examine " + shown + ": " + std::strerror(errno) + "; check the file";
        ::close(fd);
        return r;
    }
    if (st.folder) {
        r.error = FolderMessage(shown, advice);
        ::close(fd);
        return r;
    }
    const std::uint64_t size = st.size;
    if (!st.regular || size == 0) {
        // A pipe, terminal or device, or a file of no stated size: read
        // like standard input.
        OpenStream(fd, true, path, r);
        return r;
    }
    // A size of exactly 0xFFFFFFFF is still accepted; one byte more is refused.
    if (size > kMaxInputSize) {
        r.error = TooLargeMessage(path);
        ::close(fd);
        return r;
    }
    // The source closes fd from now on, so nothing here may close it.
    r.source = std::make_unique<FileInput>(fd, size, path);
    return r;
}

}  // namespace pfshost
