// Where each input's outcome goes: its record, into the report in the
// inputs' order; a converted output, renamed into place; and at the end of
// the batch, its exit status and summary.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>
#include <string>

#include "options.h"
#include "place_messages.h"
#include "pfshost/convert.h"
#include "report.h"
#include "report_file.h"
#include "run.h"
#include "system.h"
#include "temporaries.h"

namespace pfsconv {

void Batch::Record(std::size_t index, ReportRecord record, std::optional<std::size_t> sub) {
    record.format = std::string(pfshost::FormatName(format_));
    tally_.Count(record);
    // Into the report in the inputs' order, as soon as every input
    // before is done, a container's records in the order its walk found them.
    waiting_.emplace(std::pair(index, sub.value_or(0)), std::move(record));
    Flush();
}

void Batch::Record(const Running& job, ReportRecord record) {
    heldBytes_ -= job.heldBytes;
    Record(job.index, std::move(record), job.sub);
}

// Writes the records that no earlier one waits for.
void Batch::Flush() {
    for (;;) {
        const auto container = containers_.find(reported_);
        const auto next = waiting_.find(std::pair(reported_, reportedSub_));
        if (next != waiting_.end()) {
            if (report_ != nullptr) report_->Put(next->second);
            waiting_.erase(next);
            ++reportedSub_;
        } else if (container == containers_.end() || container->second != reportedSub_) {
            return;
        }
        if (container == containers_.end() || container->second == reportedSub_) {
            if (container != containers_.end()) containers_.erase(container);
            ++reported_;
            reportedSub_ = 0;
        }
    }
}

// Puts a finished output in place.  Without --force an unnamed output is
// linked straight to its name, whole or not at all, in one step (no
// temporary name to make, lock and remove: linkat never replaces a file);
// else it gets a temporary name first and is renamed over what is there.
void Batch::PlaceOutput(Running& job, ReportRecord& r) {
    const int dirFd = job.dirFd.Get();
    auto fail = [&](int e) {
        if (!job.tempName.empty()) unlinkat(dirFd, job.tempName.c_str(), 0);
        if (e == EEXIST) {
            r.outcome = Outcome::Exists;
            r.message = AppearedMessage(job.outputShown, r.path);
        } else {
            r.outcome = Outcome::OutputError;
            r.message = PlaceFailedMessage(job.outputShown, e);
        }
        r.lost.clear();
    };
    // The file there now, if any, may have changed since the output's place
    // was found: answers true (with r's outcome set) when it is an input
    // the output may not replace.
    auto refused = [&] {
        struct stat existing;
        if (fstatat(dirFd, job.finalName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) return false;
        std::optional<std::string> why = ReplacedInput(existing, job.inputDev, job.inputIno, job.outputShown, r.path);
        if (!why) return false;
        if (!job.tempName.empty()) unlinkat(dirFd, job.tempName.c_str(), 0);
        r.outcome = Outcome::OutputError;
        r.message = std::move(*why);
        r.lost.clear();
        return true;
    };
    if (job.unnamed && !options_.force) {
        if (LinkUnnamed(job.outFd.Get(), dirFd, job.finalName) == 0) {
            r.output = job.outputShown;
            return;
        }
        const int e = errno;
        if (e != EEXIST || !refused()) fail(e);
        return;
    }
    if (job.unnamed && temporaries_.Name(job.outFd.Get(), dirFd, job.finalName, job.tempName) != 0) {
        const int e = errno;
        r.outcome = Outcome::OutputError;
        r.message = PlaceFailedMessage(job.outputShown, e);
        r.lost.clear();
        return;
    }
    if (refused()) return;
    // Appearing meanwhile is still no reason to overwrite without --force.
    const int placed = options_.force ? renameat(dirFd, job.tempName.c_str(), dirFd, job.finalName.c_str())
                                      : linkat(dirFd, job.tempName.c_str(), dirFd, job.finalName.c_str(), 0);
    if (placed != 0) {
        fail(errno);
        return;
    }
    if (!options_.force) unlinkat(dirFd, job.tempName.c_str(), 0);
    r.output = job.outputShown;
}

int Batch::Finish(std::size_t started) {
    if (interrupted_) {
        StopWalk();
        for (std::size_t i = started; i < inputs_.list.size(); ++i) {
            const std::string path = inputs_.list.Path(i);
            Record(i, Skipped(path, Outcome::NotStarted,
                              "the batch was interrupted before " + PrintableName(path) +
                                  " was begun; nothing was written for it"));
        }
    }
    int status = kExitConverted;
    // Nothing but non-documents: as for one input that is none.
    if (tally_.converted == 0 && tally_.skipped > 0 && tally_.existing == 0) status = kExitNotADocument;
    if (tally_.failed > 0) status = kExitInputOutput;
    else if (options_.failIfWarnings && (tally_.warned > 0 || tally_.existing > 0)) status = kExitWarnings;
    std::string error;
    if (report_ != nullptr && !report_->Close(error)) {
        std::cerr << "pfsconv: " << error << "\n";
        if (status == kExitConverted || status == kExitWarnings) status = kExitInputOutput;
    }
    if (interrupted_) {
        // What was finished: not the input stopped midway, nor those after.
        std::cerr << "pfsconv: interrupted after " << tally_.finished - tally_.stopped << " of "
                  << tally_.total()
                  << " inputs; outputs of finished conversions were kept"
                  << (options_.reportPath.empty() ? "" : ", and the report lists them") << "\n";
        return 128 + stoppedBy_;
    }
    // Every batch ends with its counts, on a terminal or in a log.
    if (!options_.quiet) std::cerr << "pfsconv: " << tally_.Summary() << "\n";
    return status;
}

}  // namespace pfsconv
