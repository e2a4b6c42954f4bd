// The batch: a pool of -j worker processes, started once (and again only
// to replace one that died or was stopped).  The batch keeps to what must
// be decided in order: names, directories, --force, renames.  An input
// whose output name no other input could take is handed to a worker as
// its index alone, and the worker opens, converts and places it itself
// (own_inputs.cpp); any other the batch opens with its temporary output
// and hands both, open, to a worker, which reads, hashes, converts and
// writes, and answers.
// It reads no more of any input than its head: an input it does not
// convert (not a document, or its output is not to be written) goes to a
// worker too, only to be hashed, unless the head holds it whole.
//
// Outputs are written to a temporary file in their final directory and
// renamed into place only when complete, and never replace an existing
// file unless --force is given (nor, even then, their own input).
//
// Robustness: each document has a wall-clock limit (--timeout) and a CPU
// limit, each worker an address-space limit; a document that hangs, crashes
// or exhausts memory costs its own report entry and nothing else: its
// worker is stopped or gone, and a new one takes the documents after it.
// SIGINT, SIGTERM, SIGHUP, SIGQUIT or any other signal from outside whose
// default would end it (stopping_signals.h) stops the batch: running
// workers are stopped, their temporary files removed, and the report lists
// what was done.  A fault's signal sent from outside (kill -SEGV) ends it at
// once; the temporary files it leaves where the file system gives no
// unnamed ones are removed by the next run into the same folders.
//
// A disk image or archive (-r IMAGE, or one found with --images) is walked
// in a process of its own, never in the batch, and each of its files is
// handed over as a copy and converted like a file of a folder
// (containers.cpp).
//
// Here: the run from the first input to the last and its signals, and the
// entry, which checks the options, finds the inputs and makes the output
// directory.
#include "batch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "pfshost/containers.h"
#include "pfshost/convert.h"
#include "pfshost/office.h"
#include "file_list.h"
#include "inputs.h"
#include "names.h"
#include "report_file.h"
#include "run.h"
#include "stopping_signals.h"
#include "system.h"

namespace pfsconv {

int Batch::Run() {
    // Each stops the batch, which then records what it did and ends.
    sigemptyset(&stopping_);
    for (int sig : OutsideStoppingSignals()) sigaddset(&stopping_, sig);
    sigprocmask(SIG_BLOCK, &stopping_, &oldMask_);
    signals_ = FdGuard(signalfd(-1, &stopping_, SFD_NONBLOCK | SFD_CLOEXEC));

    FindOwnInputs();
    std::size_t next = 0;
    // The next input is prepared while the workers convert, so that a
    // worker that answers is handed it at once instead of waiting for the
    // batch to open it and make its output (at -j 1 the two would
    // otherwise take turns).
    // (A worker's answer takes it at once: HandReady.)
    while (!interrupted_ && (ready_ || HasNext(next) || next < inputs_.list.size() || Busy() > 0 || Walking())) {
        // (The signals are looked at after every few: a long run of inputs
        // settled at once still stops soon, and the rest costs no call.)
        for (unsigned n = 0; !interrupted_ && (ready_ || HasNext(next)) && CanTakeJob(); ++n) {
            if (!ready_) ready_ = PrepareNext(next);
            if (ready_) {
                Running job = std::move(*ready_);
                ready_.reset();
                Dispatch(std::move(job));
            }
            if (n % 16 == 15) ReadSignals();
        }
        if (!interrupted_ && !ready_ && HasNext(next)) PrepareAhead(next);
        AnswerWalk();
        if (Busy() > 0 || walk_ != nullptr) Gather(50);
        StopLateWorkers();
        StopLateWalk();
        tally_.Progress(false);
    }
    if (ready_) {
        // Stopped before it began: the last input prepared is recorded as
        // not begun with those after it; any other (an image's entry, one
        // handed again) alone.
        if (!ready_->sub && ready_->index + 1 == next) {
            ready_->outFd.Reset();
            if (!ready_->tempName.empty()) unlinkat(ready_->dirFd.Get(), ready_->tempName.c_str(), 0);
            next = ready_->index;
        } else {
            NotBegun(*ready_);
        }
        ready_.reset();
    }
    if (interrupted_) StopAll();
    EndWorkers();
    // Handed to a worker that ended (or was stopped) before it began them.
    for (Running& job : requeued_) NotBegun(job);
    requeued_.clear();
    // A worker stopped at once leaves its LibreOffice's folder to us.
    if (interrupted_) pfshost::RemoveLeftOfficeFolders();
    tally_.Progress(true);
    signals_.Reset();
    sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
    return Finish(next);
}

// Whether there is more to prepare: an image's entry that came, or an
// input past no container that waits for the walk before it.
bool Batch::HasNext(std::size_t next) const {
    return !requeued_.empty() || !entries_.empty() || (next < inputs_.list.size() && !held_);
}

// Those handed again first, as they were due before; then the entries of
// an image, so that its walk goes on.
std::optional<Running> Batch::PrepareNext(std::size_t& next, bool mayOwn) {
    if (!requeued_.empty()) {
        Running job = std::move(requeued_.front());
        requeued_.pop_front();
        return job;
    }
    if (entries_.empty()) return Prepare(next++, mayOwn);
    QueuedEntry entry = std::move(entries_.front());
    entries_.pop_front();
    return PrepareEntry(std::move(entry));
}

// Prepares the next input while every worker holds all it may.  With a
// few workers the batch, which would otherwise wait for them, does the
// whole of this one's work itself (opening it, making its output and
// later naming it), beside them; with more, that work (some 60
// microseconds a small document, most of it the kernel's in the output
// folder) is more than they leave it time for, and a worker does it.
// (Measured on 15 cores, 5000 documents of 4 KB: efficiency at -j 2 0.63
// with every input's work left to the workers, 0.81 with the batch's
// share; at -j 8 0.50 against 0.42.)
void Batch::PrepareAhead(std::size_t& next) { ready_ = PrepareNext(next, jobs_ > kBatchShares); }

// The stopping signals stop the batch.
void Batch::ReadSignals() {
    if (signals_.Get() < 0) {
        // No descriptor for them: they are still blocked and found here.
        const timespec now{0, 0};
        for (int sig; (sig = sigtimedwait(&stopping_, nullptr, &now)) > 0;) Stop(sig);
        return;
    }
    signalfd_siginfo info;
    while (read(signals_.Get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        Stop(static_cast<int>(info.ssi_signo));
    }
}

void Batch::Stop(int sig) {
    if (!interrupted_) stoppedBy_ = sig;
    interrupted_ = true;
}

namespace {

// A batch needs --output-dir, no -o, and one source of inputs; says so on
// standard error when it has not.
bool CheckBatch(const CliOptions& options) {
    if (options.outputDir.empty()) {
        std::cerr << "pfsconv: batch conversion needs --output-dir DIR to say where the outputs go\n";
        return false;
    }
    if (!options.output.empty()) {
        std::cerr << "pfsconv: -o names one output; with -r, --files-from or several inputs use --output-dir\n";
        return false;
    }
    if (options.images && !pfshost::ContainersSupported()) {
        std::cerr << "pfsconv: --images: " << kNoImagesMessage << "\n";
        return false;
    }
    const int sources = (options.recurseDir.empty() ? 0 : 1) + (options.filesFrom.empty() ? 0 : 1) +
                        (options.inputs.empty() ? 0 : 1);
    if (sources != 1) {
        std::cerr << "pfsconv: give exactly one of -r DIR, --files-from FILE or INPUT files for a batch\n";
        return false;
    }
    return true;
}

// A listed or named path as an input; standard input cannot be one.
void AddPath(InputList& list, std::string_view path) {
    if (path == "-") {
        list.AddJudged(path, Skipped("-", Outcome::NotAFile,
            "standard input cannot be part of a batch; convert it on its own with -o"));
    } else {
        list.Add(path);
    }
}

// Whether path names a folder (through a link too: it was named).
bool IsFolder(const std::string& path) {
    struct stat st {};
    return path != "-" && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The files named on the command line go side by side into the output
// directory: two of the same name are refused before anything is
// written; a folder among them is told at once to need -r.
bool AddNamed(const std::vector<std::string>& named, InputList& list) {
    std::vector<bool> folders;
    std::map<std::string, const std::string*> byName;
    for (const std::string& path : named) {
        folders.push_back(IsFolder(path));
        const std::vector<std::string> place = PlaceOf(path, Source::Named, 0);
        if (path == "-" || place.empty() || folders.back()) continue;
        const auto [first, added] = byName.emplace(place.back(), &path);
        if (!added) {
            std::cerr << "pfsconv: " << PrintableName(*first->second) << " and " << PrintableName(path)
                      << " have the same name, and --output-dir puts the files named on the command line side "
                         "by side; rename one, convert them in separate runs, or give their folder with -r, "
                         "whose tree the outputs mirror\n";
            return false;
        }
    }
    for (std::size_t i = 0; i < named.size(); ++i) {
        const std::string& path = named[i];
        if (!folders[i]) {
            AddPath(list, path);
            continue;
        }
        const std::string message =
            PrintableName(path) + " is a directory; give -r " + PrintableName(path) + " to convert the documents in it";
        std::cerr << "pfsconv: " << message << "\n";
        list.AddJudged(path, Skipped(path, Outcome::NotAFile, message));
    }
    return true;
}

// -r IMAGE: the one input is the disk image or archive at path, its tree
// mirrored under the output directory.  A document there is told to be
// converted without -r; a build without the image libraries says so.
int FindImageRoot(const std::string& path, BatchInputs& inputs) {
    if (!pfshost::ContainersSupported()) {
        std::cerr << "pfsconv: " << PrintableName(path) << " is a file, not a directory, and " << kNoImagesMessage
                  << "\n";
        return kExitUsage;
    }
    if (pfshost::IdentifyFile(path).kind) {
        std::cerr << "pfsconv: " << PrintableName(path) << " is a document, not a directory, disk image or archive; "
                  << "convert it without -r (pfsconv " << PrintableName(path) << " -o OUTPUT, or with --output-dir)\n";
        return kExitUsage;
    }
    inputs.source = Source::Tree;
    inputs.imageRoot = true;
    inputs.list.Add(path);
    return kExitConverted;
}

// The inputs are found to be there before the output directory is made,
// so that a mistyped -r or --files-from leaves nothing behind: the tree's
// root is opened (and walked once the output directory is known), or the
// paths listed or named are taken.  Answers the exit status of a failure,
// else kExitConverted.
int FindInputs(const CliOptions& options, FdGuard& root, BatchInputs& inputs) {
    struct stat st {};
    if (!options.recurseDir.empty() && stat(options.recurseDir.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        return FindImageRoot(options.recurseDir, inputs);
    }
    if (!options.recurseDir.empty()) {
        inputs.source = Source::Tree;
        inputs.treePrefix = JoinedPrefix(options.recurseDir);
        root = FdGuard(open(options.recurseDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (root.Get() < 0) {
            std::cerr << "pfsconv: cannot read the directory " << PrintableName(options.recurseDir) << ": "
                      << Errno(errno) << "; -r needs a directory of documents\n";
            return kExitInputOutput;
        }
    } else if (!options.filesFrom.empty()) {
        inputs.source = Source::Listed;
        std::string error;
        if (!ReadList(options.filesFrom, [&](std::string_view path) { AddPath(inputs.list, path); }, error)) {
            std::cerr << "pfsconv: " << error << "\n";
            return kExitInputOutput;
        }
    } else {
        inputs.source = Source::Named;
        if (!AddNamed(options.inputs, inputs.list)) return kExitUsage;
    }
    return kExitConverted;
}

// The output directory is made if missing; everything below it is
// entered without following links.
bool MakeOutputDirectory(const CliOptions& options, FdGuard& outFd) {
    std::error_code ec;
    std::filesystem::create_directories(options.outputDir, ec);
    outFd = FdGuard(open(options.outputDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (outFd.Get() >= 0) return true;
    std::cerr << "pfsconv: cannot use the output directory " << PrintableName(options.outputDir) << ": "
              << Errno(errno) << "; give a directory you can write to with --output-dir\n";
    return false;
}

// The tree's files, the output directory left out of it.
void WalkTree(const CliOptions& options, const FdGuard& root, const FdGuard& outFd, InputList& list) {
    Walker walker;
    struct stat out {};
    if (fstat(outFd.Get(), &out) == 0) {
        walker.haveOut = true;
        walker.outDev = out.st_dev;
        walker.outIno = out.st_ino;
    }
    walker.inputs = &list;
    walker.Walk(root.Get(), options.recurseDir, 0);
}

// Opens the report, which replaces no input of the batch.
bool OpenReport(const CliOptions& options, ReportFile& report, const InputList& inputs) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string path = inputs.Path(i);
        struct stat st;
        if (inputs.Judged(i) == nullptr && stat(path.c_str(), &st) == 0 && report.Replaces(st)) {
            std::cerr << "pfsconv: the report " << PrintableName(options.reportPath) << " is the input "
                      << PrintableName(path) << " of the batch; choose another --report\n";
            return false;
        }
    }
    std::string error;
    if (!report.Open(error)) {
        std::cerr << "pfsconv: " << error << "\n";
        return false;
    }
    return true;
}

}  // namespace

int RunBatch(const CliOptions& options) {
    if (!CheckBatch(options)) return kExitUsage;
    const bool reported = !options.reportPath.empty();
    ReportFile report;
    if (reported) {
        std::string error;
        if (!report.Check(options.reportPath, options.force, error)) {
            std::cerr << "pfsconv: " << error << "\n";
            return kExitInputOutput;
        }
    }
    const pfshost::Format format = options.format.value_or(pfshost::Format::Text);
    const pfshost::ModuleInfo module = pfshost::DescribeModule(options.modulePath);
    if (!module.found) {
        std::cerr << "pfsconv: " << module.message << "\n";
        return kExitInputOutput;
    }
    FdGuard root;
    BatchInputs inputs;
    if (const int status = FindInputs(options, root, inputs); status != kExitConverted) return status;
    FdGuard outFd;
    if (!MakeOutputDirectory(options, outFd)) return kExitInputOutput;
    if (root.Get() >= 0) WalkTree(options, root, outFd, inputs.list);
    if (reported && !OpenReport(options, report, inputs.list)) return kExitInputOutput;
    return Batch(options, format, std::move(inputs), outFd.Get(), reported ? &report : nullptr).Run();
}

}  // namespace pfsconv
