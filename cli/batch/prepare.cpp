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
#include "names.h"
#include "open_item.h"
#include "place_messages.h"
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
                                     std::optional<std::span<const std::uint8_t>> whole, std::uint64_t size,
                                     std::optional<std::size_t> sub) {
    if (whole) {
        r.size = whole->size();
        r.sha256 = Sha256Bytes(std::string_view(reinterpret_cast<const char*>(whole->data()), whole->size()));
        Record(index, std::move(r), sub);
        return std::nullopt;
    }
    r.size = size;
    Running job;
    job.index = index;
    job.sub = sub;
    job.converting = false;
    job.inFd = std::move(in);
    job.record = std::move(r);
    return job;
}

// Everything the batch does before a worker: open and identify the
// input, find its output's place and make its temporary output. Items
// that need no worker are recorded at once.  Where it may (mayOwn), the
// worker does all of it for an input itself.
std::optional<Running> Batch::Prepare(std::size_t index, bool mayOwn) {
    if (std::optional<ReportRecord> judged = inputs_.list.TakeJudged(index)) {
        Record(index, std::move(*judged));
        return std::nullopt;
    }
    if (mayOwn) {
        if (std::optional<Running> own = PrepareOwn(index)) return own;
    }
    ReportRecord r;
    r.path = inputs_.list.Path(index);
    OpenedItem input;
    if (!OpenItem(r.path, input, r)) {
        Record(index, std::move(r));
        return std::nullopt;
    }
    const auto kind = inputs_.imageRoot ? std::nullopt : pfshost::IdentifyBytes(input.Head());
    if (!kind) {
        NotADocument(input, r);
        if (input.Size() > 0 && IsContainer(index, ContainerHead(input), input.Size(), r)) {
            BeginContainer(index);
            return std::nullopt;
        }
        return Settle(index, std::move(r), input.fd, input.Whole(), input.Size());
    }
    r.kind = kind->kindName;
    r.typeId = kind->typeId;
    OutputPlace place;
    Running job;
    if (!FindOutputPlace(inputs_.PlaceOf(index), input.st, false, r, place) || !MakeOutput(place, r, job)) {
        return Settle(index, std::move(r), input.fd, input.Whole(), input.Size());
    }
    job.index = index;
    job.inputDev = input.st.st_dev;
    job.inputIno = input.st.st_ino;
    job.inFd = std::move(input.fd);
    job.dirFd = std::move(place.dir);
    job.record = std::move(r);
    return job;
}

// What the file existing at an output's place is of the batch's inputs:
// the converted input itself (inputDev, inputIno) or, with --force, any
// other; answers the message that refuses the output then.
std::optional<std::string> Batch::ReplacedInput(const struct stat& existing, dev_t inputDev, ino_t inputIno,
                                                const std::string& shown, const std::string& path) const {
    if (existing.st_dev == inputDev && existing.st_ino == inputIno) {
        return OwnInputMessage(shown);
    }
    const std::optional<std::size_t> other = identities_.Find(existing);
    if (!other) return std::nullopt;
    return "the output " + PrintableName(shown) + " of " + PrintableName(path) + " would replace " +
           PrintableName(inputs_.list.Path(*other)) +
           ", an input of this batch, and was not written: --force replaces earlier outputs, never an input; "
           "choose an --output-dir outside the inputs";
}

// The output's place: its name (which no earlier input's output has
// taken) in its directory, opened, where --force decides whether a file
// already there may be replaced.  Answers false with r's outcome and
// message set.
bool Batch::FindOutputPlace(std::vector<std::string> dirs, const struct stat& input, bool numbered, ReportRecord& r,
                            OutputPlace& place) {
    if (dirs.empty()) {
        r.outcome = Outcome::OutputError;
        r.message = "the name " + PrintableName(r.path) +
                    " leaves no file name for its output; name the file itself";
        return false;
    }
    const std::string inputName = dirs.back();
    dirs.pop_back();
    std::string relDir;
    for (const std::string& d : dirs) relDir = JoinPath(relDir, d);
    place.name = OutputName(inputName, format_);
    if (Taken(JoinPath(relDir, place.name))) {
        // Two inputs that differ only in their extension keep both.
        place.name = inputName + std::string(pfshost::FormatExtension(format_));
    }
    // The entries of an image cannot be renamed: the later of two that
    // would still meet is numbered ("LETTER~2.txt").
    const std::string stem = OutputName(inputName, format_);
    const std::size_t dot = stem.size() - pfshost::FormatExtension(format_).size();
    for (int n = 2; numbered && Taken(JoinPath(relDir, place.name)); ++n) {
        place.name = stem.substr(0, dot) + "~" + std::to_string(n) + stem.substr(dot);
    }
    const std::string rel = JoinPath(relDir, place.name);
    place.shown = JoinPath(options_.outputDir, rel);
    if (folders_.count(rel) != 0 || !claimed_.insert(rel).second) {
        r.outcome = Outcome::OutputError;
        r.message = "the output " + PrintableName(place.shown) + " of " + PrintableName(r.path) +
                    " is also the output of an earlier input; rename one of them";
        return false;
    }
    std::string error;
    place.dirs = dirs;
    place.dir = OpenOutputDirectory(outFd_, dirs, options_.outputDir, error);
    if (place.dir.Get() < 0) {
        r.outcome = Outcome::OutputError;
        r.message = error + " (for " + PrintableName(r.path) + ")";
        return false;
    }
    struct stat existing;
    if (fstatat(place.dir.Get(), place.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) return true;
    if (std::optional<std::string> refused = ReplacedInput(existing, input.st_dev, input.st_ino, place.shown, r.path)) {
        r.outcome = Outcome::OutputError;
        r.message = std::move(*refused);
        return false;
    }
    if (!options_.force) {
        r.outcome = Outcome::Exists;
        r.output = place.shown;
        r.message = ExistsMessage(place.shown);
        return false;
    }
    if (S_ISDIR(existing.st_mode)) {
        r.outcome = Outcome::OutputError;
        r.message = "the output " + PrintableName(place.shown) +
                    " is a directory; remove it or choose another --output-dir";
        return false;
    }
    return true;
}

// The job's temporary output in the output's place.  Answers false with
// r's outcome and message set.
bool Batch::MakeOutput(const OutputPlace& place, ReportRecord& r, Running& job) {
    job.finalName = place.name;
    job.outputShown = place.shown;
    temporaries_.RemoveLeftovers(place.dir.Get(), place.name);
    // Unnamed where the file system allows, so that even a batch that
    // is killed leaves no half-made output; readable, since the worker
    // reads what it wrote back for its digest.
    job.outFd = FdGuard(openat(place.dir.Get(), ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666));
    job.unnamed = job.outFd.Get() >= 0;
    // The workers may make the other outputs of this folder themselves.
    if (job.unnamed && !own_.empty()) unnamedFolders_.insert(place.dirs);
    if (!job.unnamed) job.outFd = temporaries_.Create(place.dir.Get(), place.name, job.tempName);
    if (job.outFd.Get() < 0) {
        r.outcome = Outcome::OutputError;
        r.message = CreateFailedMessage(place.shown, errno);
        return false;
    }
    return true;
}

}  // namespace pfsconv
