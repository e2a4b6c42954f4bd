/*
 * Opens an input and settles whether it can be taken before anything converts it. OpenItem makes
 * its checks on the open descriptor, so they and the head concern one file even if the name
 * changes meanwhile. For an input that is no document, ContainerHead reads further on that
 * descriptor, SkippedContainer judges those bytes, and NotADocument words the refusal.
 */
#include "open_item.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "pfshost/containers.h"
#include "pfshost/messages.h"
#include "pfshost/text.h"

namespace pfsconv {

using pfshost::PrintableName;

bool OpenItem(const std::string& path, OpenedItem& input, ReportRecord& r) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait forever; it is opened here
    // and then refused as no regular file.
    input.fd = FdGuard(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (input.fd.Get() < 0) {
        // Saved at once, since building the message may change errno.
        const int e = errno;
        r.outcome = e == ELOOP ? Outcome::NotAFile : Outcome::InputError;
        r.message = e == ELOOP ? PrintableName(path) + " is a symbolic link, which is not followed; name its target"
                               : "cannot open " + PrintableName(path) + ": " + Errno(e) +
                                     "; check the name and its permissions";
        return false;
    }
    if (fstat(input.fd.Get(), &input.st) != 0) {
        r.outcome = Outcome::InputError;
        r.message = "cannot examine " + PrintableName(path) + ": " + Errno(errno) + "; check the file and the disk";
        return false;
    }
    if (!S_ISREG(input.st.st_mode)) {
        r.outcome = Outcome::NotAFile;
        r.message = PrintableName(path) + (S_ISDIR(input.st.st_mode) ? " is a directory; use -r to convert a tree"
                                                                     : " is not a regular file; it was skipped");
        return false;
    }
    // Positions in the module are 32-bit; such a file is neither hashed
    // nor handed to a worker, which could not hold it.
    if (input.Size() > pfshost::kMaxInputSize) {
        r.outcome = Outcome::InputError;
        r.size = input.Size();
        r.message = pfshost::TooLargeMessage(path);
        return false;
    }
    ssize_t got = 0;
    do {
        // Reading at offset 0 leaves the descriptor's own position alone, so a later sequential
        // read still begins at the start.
        got = pread(input.fd.Get(), input.head, sizeof input.head, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        r.outcome = Outcome::InputError;
        r.message = "cannot read " + PrintableName(path) + ": " + Errno(errno) + "; check the file and the disk";
        return false;
    }
    // Less than the buffer for a short file and 0 for an empty one, which still counts as opened;
    // NotADocument has the words for it.
    input.headSize = static_cast<std::size_t>(got);
    return true;
}

std::vector<std::uint8_t> ContainerHead(const OpenedItem& input) {
    // 64 KiB reaches well past the volume name at 32 KiB.
    std::vector<std::uint8_t> head(std::size_t{64} << 10);
    ssize_t got = 0;
    do {
        got = pread(input.fd.Get(), head.data(), head.size(), 0);
    } while (got < 0 && errno == EINTR);
    // A failed read is no error of its own here: the bytes OpenItem already has are judged
    // instead.
    if (got < 0) return {input.head, input.head + input.headSize};
    head.resize(static_cast<std::size_t>(got));
    return head;
}

void NotADocument(const OpenedItem& input, ReportRecord& r) {
    r.outcome = Outcome::NotADocument;
    r.message = input.Size() == 0 ? pfshost::EmptyMessage(r.path) : pfshost::UnidentifiedMessage(r.path, input.Head());
}

bool SkippedContainer(std::span<const std::uint8_t> head, std::uint64_t size, ReportRecord& r) {
    if (!pfshost::ContainersSupported() || pfshost::SniffContainer(head, size) == pfshost::ContainerKind::None) {
        return false;
    }
    // The outcome is left as the caller has it; just the flag and the message are set, and on
    // false r is untouched.
    r.imageSkipped = true;
    r.message = PrintableName(r.path) + " is a disk image or archive, not a document; give --images to convert "
                "the documents in it";
    return true;
}

}  // namespace pfsconv
