// Preparing a document, all the batch does before a worker: open and
// identify the input, find its output's place and make its temporary
// output; or settle an input no worker converts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pfshost/convert.h"
#include "pfshost/input.h"
#include "pfshost/messages.h"
#include "inputs.h"
#include "output_tree.h"
#include "report.h"
#include "run.h"
#include "system.h"
#include "temporaries.h"

namespace pfsconv {

// An input that no worker converts, its record r made but for the size
// and digest of what it holds: recorded at once when its head, whole,
// holds it whole; else answered as a job for a worker, which hashes it.
std::optional<Running> Batch::Settle(std::size_t index, ReportRecord r, FdGuard& in,
                                     std::optional<std::span<const std::uint8_t>> whole, std::uint64_t size) {
    if (whole) {
        r.size = whole->size();
        r.sha256 = Sha256Bytes(std::string_view(reinterpret_cast<const char*>(whole->data()), whole->size()));
        Record(index, std::move(r));
        return std::nullopt;
    }
    r.size = size;
    Running job;
    job.index = index;
    job.converting = false;
    job.inFd = std::move(in);
    job.record = std::move(r);
    return job;
}

// Everything the batch does before a worker: open and identify the
// input, find its output's place and make its temporary output. Items
// that need no worker are recorded at once.
std::optional<Running> Batch::Prepare(std::size_t index) {
    Item& item = items_[index];
    if (item.done) {
        Record(index, std::move(*item.done));
        return std::nullopt;
    }
    ReportRecord r;
    r.path = item.path;

    FdGuard in(open(item.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.Get() < 0) {
        const int e = errno;
        r.outcome = e == ELOOP ? Outcome::NotAFile : Outcome::InputError;
        r.message = e == ELOOP ? PrintableName(item.path) +
                                     " is a symbolic link, which is not followed; name its target"
                               : "cannot open " + PrintableName(item.path) + ": " + Errno(e) +
                                     "; check the name and its permissions";
        Record(index, std::move(r));
        return std::nullopt;
    }
    struct stat st;
    if (fstat(in.Get(), &st) != 0) {
        r.outcome = Outcome::InputError;
        r.message = "cannot examine " + PrintableName(item.path) + ": " + Errno(errno) +
                    "; check the file and the disk";
        Record(index, std::move(r));
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        r.outcome = Outcome::NotAFile;
        r.message = PrintableName(item.path) + (S_ISDIR(st.st_mode) ? " is a directory; use -r to convert a tree"
                                                     : " is not a regular file; it was skipped");
        Record(index, std::move(r));
        return std::nullopt;
    }
    // Positions in the module are 32-bit; such a file is neither hashed
    // nor handed to a worker, which could not hold it.
    if (static_cast<std::uint64_t>(st.st_size) > pfshost::kMaxInputSize) {
        r.outcome = Outcome::InputError;
        r.size = static_cast<std::uint64_t>(st.st_size);
        r.message = pfshost::TooLargeMessage(item.path);
        Record(index, std::move(r));
        return std::nullopt;
    }
    std::uint8_t head[pfshost::kIdentifyBytes];
    ssize_t got = 0;
    do {
        got = pread(in.Get(), head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        r.outcome = Outcome::InputError;
        r.message = "cannot read " + PrintableName(item.path) + ": " + Errno(errno) +
                    "; check the file and the disk";
        Record(index, std::move(r));
        return std::nullopt;
    }
    const std::span<const std::uint8_t> headBytes(head, static_cast<std::size_t>(got));
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::optional<std::span<const std::uint8_t>> whole;
    if (headBytes.size() == size) whole = headBytes;
    const auto kind = pfshost::IdentifyBytes(headBytes);
    if (!kind) {
        r.outcome = Outcome::NotADocument;
        r.message = pfshost::NotADocumentMessage(item.path);
        return Settle(index, std::move(r), in, whole, size);
    }
    r.kind = kind->kindName;
    r.typeId = kind->typeId;

    // The output's place.
    std::vector<std::string> dirs = item.mirror;
    if (dirs.empty()) {
        r.outcome = Outcome::OutputError;
        r.message = "the name " + PrintableName(item.path) +
                    " leaves no file name for its output; name the file itself";
        return Settle(index, std::move(r), in, whole, size);
    }
    const std::string inputName = dirs.back();
    dirs.pop_back();
    std::string relDir;
    for (const std::string& d : dirs) relDir = JoinPath(relDir, d);
    std::string name = OutputName(inputName, format_);
    if (claimed_.count(JoinPath(relDir, name)) != 0) {
        // Two inputs that differ only in their extension keep both.
        name = inputName + std::string(pfshost::FormatExtension(format_));
    }
    const std::string rel = JoinPath(relDir, name);
    const std::string shown = JoinPath(options_.outputDir, rel);
    if (!claimed_.insert(rel).second) {
        r.outcome = Outcome::OutputError;
        r.message = "the output " + PrintableName(shown) + " of " + PrintableName(item.path) +
                    " is also the output of an earlier input; rename one of them";
        return Settle(index, std::move(r), in, whole, size);
    }
    std::string error;
    FdGuard dir = OpenOutputDirectory(outFd_, dirs, options_.outputDir, error);
    if (dir.Get() < 0) {
        r.outcome = Outcome::OutputError;
        r.message = error + " (for " + PrintableName(item.path) + ")";
        return Settle(index, std::move(r), in, whole, size);
    }
    struct stat existing;
    if (fstatat(dir.Get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
            r.outcome = Outcome::OutputError;
            r.message = "the output " + PrintableName(shown) +
                        " would replace its own input; choose another --output-dir";
            return Settle(index, std::move(r), in, whole, size);
        }
        if (!options_.force) {
            r.outcome = Outcome::Exists;
            r.output = shown;
            r.message = PrintableName(shown) + " exists and was left as it is; give --force to overwrite it";
            return Settle(index, std::move(r), in, whole, size);
        }
        if (S_ISDIR(existing.st_mode)) {
            r.outcome = Outcome::OutputError;
            r.message = "the output " + PrintableName(shown) +
                        " is a directory; remove it or choose another --output-dir";
            return Settle(index, std::move(r), in, whole, size);
        }
    }

    Running job;
    job.index = index;
    job.finalName = name;
    job.outputShown = shown;
    job.inputDev = st.st_dev;
    job.inputIno = st.st_ino;
    temporaries_.RemoveLeftovers(dir.Get(), name);
    // Unnamed where the file system allows, so that even a batch that
    // is killed leaves no half-made output; readable, since the worker
    // reads what it wrote back for its digest.
    job.outFd = FdGuard(openat(dir.Get(), ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666));
    job.unnamed = job.outFd.Get() >= 0;
    if (!job.unnamed) job.outFd = temporaries_.Create(dir.Get(), name, job.tempName);
    if (job.outFd.Get() < 0) {
        r.outcome = Outcome::OutputError;
        r.message = "cannot create a file in the directory of " + PrintableName(shown) + ": " + Errno(errno) +
                    "; check that the output directory is writable";
        return Settle(index, std::move(r), in, whole, size);
    }
    job.inFd = std::move(in);
    job.dirFd = std::move(dir);
    job.record = std::move(r);
    return job;
}

}  // namespace pfsconv
