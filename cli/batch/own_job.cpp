/*
 * Runs in a worker and takes one input from its index to a named output and an answer for the
 * batch. Run opens and identifies the input, converts it into an unnamed file in the output
 * folder, and links that file to its name only when the conversion succeeded. An identified input
 * whose output cannot be made, and one that is no document, go through Settle instead. The
 * findings are filled in step by step, so the batch can still report the input or take its output
 * back if the worker dies. OwnRecord turns the answer back into a report record.
 */
#include "own_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "names.h"
#include "open_item.h"
#include "output_tree.h"
#include "pfshost/input.h"
#include "pfshost/text.h"
#include "place_messages.h"
#include "report.h"
#include "temporaries.h"

namespace pfsconv {

using pfshost::PrintableName;

namespace {

// A record the worker made as an answer.
WorkerAnswer AnswerOf(const ReportRecord& r) {
    WorkerAnswer a;
    a.outcome = static_cast<int>(r.outcome);
    a.message = r.message;
    a.output = r.output;
    a.kind = r.kind;
    a.typeId = r.typeId;
    // The size travels in examined because timed is not set here; OwnRecord reads it from there.
    a.examined = r.size;
    a.imageSkipped = r.imageSkipped;
    return a;
}

// An input that is not converted: its record goes to the batch, and then
// the input is hashed as any the batch does not convert.
WorkerAnswer Settle(int socketFd, ReportRecord& r, const OpenedItem& input, double timeoutSeconds) {
    r.size = input.Size();
    // The record must go out before the hashing, since the answer returned afterwards is only the
    // digest's. If it cannot be sent, the worker ends.
    if (!SendSettled(socketFd, AnswerOf(r))) _exit(70);
    LimitCpuForNextJob(timeoutSeconds, false);
    return DigestOne(r.path, input.fd.Get());
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The converted output, unnamed in dirFd, given its name; answer says
// what became of it.
void Place(int outFd, int dirFd, const std::string& name, const std::string& shown, const OpenedItem& input,
           const std::string& path, WorkerAnswer& answer) {
    // The link fails with EEXIST rather than replace a file, so no lookup is needed beforehand.
    if (LinkUnnamed(outFd, dirFd, name) == 0) {
        answer.output = shown;
        return;
    }
    // Kept now, because the fstatat below may change errno.
    const int e = errno;
    struct stat existing {};
    if (e == EEXIST && fstatat(dirFd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(existing, input.st)) {
        answer.outcome = static_cast<int>(Outcome::OutputError);
        answer.message = OwnInputMessage(shown);
    } else {
        answer.outcome = static_cast<int>(e == EEXIST ? Outcome::Exists : Outcome::OutputError);
        answer.message = e == EEXIST ? AppearedMessage(shown, path) : PlaceFailedMessage(shown, e);
    }
    // No output was placed, so nothing may be said of its losses or digest.
    answer.lost.clear();
    answer.outputSha256.clear();
}

}  // namespace

ReportRecord OwnRecord(const std::string& path, const WorkerAnswer& answer) {
    ReportRecord r;
    r.path = path;
    // A negative outcome means none was set, and the conversion's status decides instead.
    r.outcome = answer.outcome >= 0 ? static_cast<Outcome>(answer.outcome) : OutcomeOfStatus(answer.status);
    r.message = answer.message;
    r.output = answer.output;
    r.kind = answer.kind;
    r.typeId = static_cast<std::uint16_t>(answer.typeId);
    r.size = answer.timed ? answer.size : answer.examined;
    r.sha256 = answer.sha256;
    r.warnings = answer.warnings;
    r.lost = answer.lost;
    if (!r.output.empty()) r.outputSha256 = answer.outputSha256;
    r.imageSkipped = answer.imageSkipped;
    return r;
}

int OwnJobs::Folder(const std::vector<std::string>& dirs, std::string& error) {
    // A failed open leaves folder_ invalid, so the same dirs are tried again at the next call
    // instead of being taken as open.
    if (folder_.Get() >= 0 && dirs == folderDirs_) return folder_.Get();
    folder_ = OpenOutputDirectory(setting_.outputRoot, dirs, setting_.outputDir, error);
    folderDirs_ = dirs;
    return folder_.Get();
}

WorkerAnswer OwnJobs::Run(std::size_t index, const pfshost::ConvertOptions& options, int socketFd,
                          JobFindings& findings, AnswerReserve& reserve, bool& exhausted) {
    // Must come first: the batch uses findings only when they are of the job's own index.
    findings.Begin(index);
    ReportRecord r;
    r.path = setting_.inputs->list.Path(index);
    std::vector<std::string> dirs = setting_.inputs->PlaceOf(index);
    OpenedItem input;
    if (dirs.empty() || !OpenItem(r.path, input, r)) return AnswerOf(r);
    const auto kind = pfshost::IdentifyBytes(input.Head());
    if (!kind) {
        NotADocument(input, r);
        if (input.Size() > 0) SkippedContainer(ContainerHead(input), input.Size(), r);
        return Settle(socketFd, r, input, setting_.timeoutSeconds);
    }
    r.kind = kind->kindName;
    r.typeId = kind->typeId;
    findings.Identified(r.kind, r.typeId);
    const std::string name = OutputName(dirs.back(), setting_.format);
    dirs.pop_back();
    std::string rel;
    for (const std::string& d : dirs) rel = JoinPath(rel, d);
    const std::string shown = JoinPath(setting_.outputDir, JoinPath(rel, name));
    std::string error;
    const int dirFd = Folder(dirs, error);
    if (dirFd < 0) {
        r.outcome = Outcome::OutputError;
        r.message = error + " (for " + PrintableName(r.path) + ")";
        return Settle(socketFd, r, input, setting_.timeoutSeconds);
    }
    // Unnamed until it is whole (the batch gives this input to its worker
    // only where the folder takes such files).  Its name is not looked up
    // first: no file had it when the batch listed the folder, so only one
    // put there since can be in the way, which the link then finds.
    FdGuard out(openat(dirFd, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666));
    struct stat made {};
    if (out.Get() < 0 || fstat(out.Get(), &made) != 0) {
        r.outcome = Outcome::OutputError;
        r.message = CreateFailedMessage(shown, errno);
        return Settle(socketFd, r, input, setting_.timeoutSeconds);
    }
    // Noted before the file can get its name: if the worker dies after linking but before
    // answering, TakeBack compares this device and inode with the file at the name before removing
    // it.
    findings.Output(made.st_dev, made.st_ino);
    // The callback shares the input's size and digest as soon as they are known, so that Begun can
    // report them should the conversion kill the worker.
    WorkerAnswer answer = ConvertOne(r.path, input.fd.Get(), out.Get(), options, reserve, exhausted,
                                     [&](std::uint64_t size, const std::string& sha256) {
                                         findings.Hashed(size, sha256);
                                     });
    answer.timed = true;
    if (answer.kind.empty()) answer.kind = r.kind;
    if (answer.typeId == 0) answer.typeId = r.typeId;
    const Outcome outcome = OutcomeOfStatus(answer.status);
    answer.outcome = static_cast<int>(outcome);
    // Returning here leaves the output without a name, so it vanishes once its descriptor is
    // closed.
    if (outcome != Outcome::Converted) {
        answer.lost.clear();
        answer.outputSha256.clear();
        return answer;
    }
    answer.message.clear();
    Place(out.Get(), dirFd, name, shown, input, r.path, answer);
    return answer;
}

}  // namespace pfsconv
