// The inputs the workers open, convert and place themselves: those whose
// output name no other input could take and that no file had when the
// batch listed the folder, in folders known to take unnamed files,
// without --force (which may replace earlier outputs but never an
// input, a judgement the batch keeps) and without disk images (whose
// entries and folders take names as they are found).  The batch then
// does no more for such an input than name its output; what the worker
// found of one it was converting when it ended is read back from the
// findings it shared.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "free_names.h"
#include "names.h"
#include "output_tree.h"
#include "run.h"

namespace pfsconv {

// With one worker the batch places the outputs itself: it would otherwise
// only wait for that worker, and its own work then runs beside the
// conversions instead of adding to them.  From two on, that work (opening
// each input, making its output and naming it: some 60 microseconds a
// small document, most of it the kernel's in the output folder) is more
// than the workers leave it time for.
void Batch::FindOwnInputs() {
    if (jobs_ < 2 || options_.force || options_.images || inputs_.imageRoot) return;
    own_ = FreeOutputNames(inputs_, format_);
}

// The job of an input its worker opens and places itself, once the
// leftovers of a killed run under its output's name are gone; nullopt
// when the batch opens it itself.
std::optional<Running> Batch::PrepareOwn(std::size_t index) {
    if (index >= own_.size() || !own_[index]) return std::nullopt;
    std::vector<std::string> dirs = inputs_.PlaceOf(index);
    const std::string inputName = dirs.back();
    dirs.pop_back();
    if (unnamedFolders_.count(dirs) == 0) return std::nullopt;
    if (leftoverFolder_.Get() < 0 || dirs != leftoverDirs_) {
        std::string error;
        leftoverFolder_ = OpenOutputDirectory(outFd_, dirs, options_.outputDir, error);
        struct stat st {};
        if (leftoverFolder_.Get() < 0 || fstat(leftoverFolder_.Get(), &st) != 0) {
            leftoverFolder_.Reset();
            return std::nullopt;   // the batch's own way tells why
        }
        leftoverDirs_ = dirs;
        leftoverDev_ = st.st_dev;
        leftoverIno_ = st.st_ino;
    }
    Running job;
    job.finalName = OutputName(inputName, format_);
    // A name that was there when the batch began is looked at by the batch.
    if (temporaries_.MaybeThere(leftoverFolder_.Get(), leftoverDev_, leftoverIno_, job.finalName)) {
        return std::nullopt;
    }
    job.index = index;
    job.own = true;
    std::string rel;
    for (const std::string& d : dirs) rel = JoinPath(rel, d);
    job.outputShown = JoinPath(options_.outputDir, JoinPath(rel, job.finalName));
    job.record.path = inputs_.list.Path(index);
    temporaries_.RemoveLeftovers(leftoverFolder_.Get(), leftoverDev_, leftoverIno_, job.finalName);
    return job;
}

// The record of a job its worker had begun when it ended: for one it
// opened itself, what its findings hold.
ReportRecord Batch::Begun(const Running& job, const JobFindings* findings) const {
    if (!job.own || !job.converting) return job.record;
    ReportRecord r;
    r.path = job.record.path;
    if (findings != nullptr && findings->Of(job.index)) {
        r.kind = findings->Kind();
        r.typeId = findings->typeId;
        if (findings->hashed != 0) {
            r.size = findings->size;
            r.sha256 = findings->Sha256();
        }
    }
    return r;
}

// Removes the output a worker that has ended had already given its name
// before it answered: the file at that name now, if it is the very one
// the worker made (never one that was there before: the worker's link
// replaces nothing).
void Batch::TakeBack(const Running& job, const JobFindings* findings) {
    if (!job.own || findings == nullptr || !findings->Of(job.index) || findings->output == 0) return;
    std::vector<std::string> dirs = inputs_.PlaceOf(job.index);
    dirs.pop_back();
    std::string error;
    const FdGuard dir = OpenOutputDirectory(outFd_, dirs, options_.outputDir, error);
    struct stat st {};
    if (dir.Get() < 0 || fstatat(dir.Get(), job.finalName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (static_cast<std::uint64_t>(st.st_dev) == findings->outputDev &&
        static_cast<std::uint64_t>(st.st_ino) == findings->outputIno) {
        unlinkat(dir.Get(), job.finalName.c_str(), 0);
    }
}

}  // namespace pfsconv
