// The batch as it runs: the documents in hand, the pool's workers, and the
// class that drives them.  Its members are defined by job: the run and its
// signals in batch.cpp, preparing a document in prepare.cpp, the worker
// pool in pool.cpp, its messages, time limits and stopping in gather.cpp,
// the inputs the workers place themselves in own_inputs.cpp, a worker's
// answer or death in answers.cpp, each
// input's record, its output's placing and the batch's end in outcomes.cpp,
// and the walks of disk images and archives and their entries in
// containers.cpp.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "options.h"
#include "own_job.h"
#include "pfshost/convert.h"
#include "pfshost/text.h"
#include "findings.h"
#include "identities.h"
#include "inputs.h"
#include "protocol.h"
#include "report.h"
#include "report_file.h"
#include "system.h"
#include "tally.h"
#include "temporaries.h"
#include "walk_client.h"

namespace pfsconv {

using Clock = std::chrono::steady_clock;
// Names in messages and on standard error are shown in their printable form;
// the report's path and output fields keep them exactly.
using pfshost::PrintableName;

// A document handed (or about to be handed) to a worker.
struct Running {
    std::size_t index = 0;
    bool converting = true;   // else the input is only hashed, its record made
    // The worker opens, converts and places it itself (own_job.h); the
    // batch holds none of its files, only its output's name.
    bool own = false;
    FdGuard inFd;
    FdGuard outFd;      // until placed: its lock (when named) marks it as a living writer's
    bool unnamed = false;   // the output has no name until it is placed
    FdGuard dirFd;
    std::string tempName;
    std::string finalName;
    std::string outputShown;
    dev_t inputDev = 0;
    ino_t inputIno = 0;
    Clock::time_point started;
    bool timedOut = false;
    // A hashing job's reads so far, and when they last grew.
    std::optional<std::uint64_t> bytesRead;
    Clock::time_point lastRead;
    ReportRecord record;
    // An entry of a disk image or archive: its place among the records of
    // its container, where it lies (origin_codec.h) and the bytes its copy
    // holds of the temporary limit.
    std::optional<std::size_t> sub;
    std::string origin;
    std::uint64_t heldBytes = 0;
};

// A disk image or archive among the inputs, whose entries are converted:
// its path, the folder its tree goes into under the output directory, and
// the image file's identity, which no output may replace.
struct ContainerInfo {
    std::size_t index = 0;
    std::string path;
    std::vector<std::string> base;
    dev_t dev = 0;
    ino_t ino = 0;
};

// An entry the walk sent, waiting for a worker.
struct QueuedEntry {
    std::shared_ptr<const ContainerInfo> container;
    std::size_t sub = 0;
    pfshost::SourceOrigin origin;
    FdGuard content;        // its bytes; closed when they did not come
    std::uint64_t size = 0;
    std::string message;    // why they did not come
};

// The walk running now, and how many records of its container it made.
struct ContainerWalk {
    std::shared_ptr<const ContainerInfo> container;
    WalkClient client;
    std::size_t subs = 0;
    std::size_t problems = 0;
};

// Where a document's output goes: its directory, open, its name there,
// and the name messages and the report show.
struct OutputPlace {
    FdGuard dir;
    std::vector<std::string> dirs;   // its directory's components below the output directory
    std::string name;
    std::string shown;
};

// A worker process of the pool, and the documents handed to it: the first
// the one it works on now, the others waiting in its socket, so that it
// never waits for the batch between two.
struct Worker {
    pid_t pid = -1;
    FdGuard socket;     // the batch's end
    FdGuard answer;     // the anonymous file its answers arrive in
    FindingsPage findings;   // what it found of an input it opened itself
    std::deque<Running> jobs;
};

// The documents a worker holds at most: the one it converts and the next.
inline constexpr std::size_t kWorkerQueue = 2;

class Batch {
public:
    Batch(const CliOptions& options, pfshost::Format format, BatchInputs inputs, int outFd, ReportFile* report)
        : options_(options), format_(format), convert_(options.Convert(format)), inputs_(std::move(inputs)),
          outFd_(outFd), report_(report),
          tally_(options.quiet, !options.quiet && isatty(STDERR_FILENO) == 1, inputs_.list.size()) {
        ownSetting_.inputs = &inputs_;
        ownSetting_.format = format;
        ownSetting_.outputDir = options.outputDir;
        ownSetting_.outputRoot = outFd;
        ownSetting_.timeoutSeconds = options.timeoutSeconds;
        jobs_ = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
        workers_.reserve(static_cast<std::size_t>(jobs_));
        // Without --force no existing file is replaced, an input or not.
        if (options.force) identities_.Collect(inputs_.list);
    }

    // Answers the exit status.
    int Run();

private:
    std::size_t Busy() const {
        return static_cast<std::size_t>(
            std::count_if(workers_.begin(), workers_.end(), [](const Worker& w) { return !w.jobs.empty(); }));
    }

    bool CanTakeJob() const {
        return workers_.size() < static_cast<std::size_t>(jobs_) ||
               std::any_of(workers_.begin(), workers_.end(),
                           [](const Worker& w) { return w.jobs.size() < kWorkerQueue; });
    }

    // The run's signals (batch.cpp).
    void ReadSignals();
    void Stop(int sig);

    // Preparing a document (prepare.cpp).
    std::optional<Running> Settle(std::size_t index, ReportRecord r, FdGuard& in,
                                  std::optional<std::span<const std::uint8_t>> whole, std::uint64_t size,
                                  std::optional<std::size_t> sub = std::nullopt);
    std::optional<Running> Prepare(std::size_t index, bool mayOwn = true);
    bool FindOutputPlace(std::vector<std::string> dirs, const struct stat& input, bool numbered, ReportRecord& r,
                         OutputPlace& place);
    bool Taken(const std::string& rel) const { return claimed_.count(rel) != 0 || folders_.count(rel) != 0; }
    std::optional<std::string> ReplacedInput(const struct stat& existing, dev_t inputDev, ino_t inputIno,
                                             const std::string& shown, const std::string& path) const;
    bool MakeOutput(const OutputPlace& place, ReportRecord& r, Running& job);

    // Inputs the workers open and place themselves (own_inputs.cpp).
    void FindOwnInputs();
    std::optional<Running> PrepareOwn(std::size_t index);
    ReportRecord Begun(const Running& job, const JobFindings* findings) const;
    void TakeBack(const Running& job, const JobFindings* findings);

    // Disk images and archives (containers.cpp).
    bool IsContainer(std::size_t index, std::span<const std::uint8_t> head, std::uint64_t size, ReportRecord& r);
    void BeginContainer(std::size_t index);
    void StartWalk(std::size_t index);
    std::vector<std::string> ContainerFolder(std::size_t index);
    void ReadWalk();
    void AnswerWalk();
    void StopLateWalk();
    void WalkDied(bool late);
    void EndWalk();
    void StopWalk();
    std::optional<Running> PrepareEntry(QueuedEntry entry);
    void CloseWalkInChild();
    bool Walking() const { return walk_ != nullptr || held_.has_value() || !entries_.empty(); }
    bool HasNext(std::size_t next) const;
    std::optional<Running> PrepareNext(std::size_t& next, bool mayOwn = true);
    void PrepareAhead(std::size_t& next);

    // The worker pool (pool.cpp).
    void Dispatch(Running job);
    bool Hand(Worker& worker, Running& job);
    void HandReady(Worker& worker);
    void Abandon(Running& job, std::string message);
    Worker* IdleWorker(const Running& pending, int& error);
    Worker* StartWorker(const Running& pending, int& error);
    int Retire(std::size_t at, bool diedWorking);
    void Ended(std::size_t at);
    void Reap(std::size_t at);
    void Requeue(Running job, const JobFindings* findings);
    void NotBegun(Running& job);

    // What the workers say, and when they stop (gather.cpp).
    enum class Heard { Message, Nothing, Ended, Retired };
    Heard Hear(std::size_t at);
    void Gather(int ms);
    void StopLateWorkers();
    void StopAll();
    void StopWorker(std::size_t at);
    void EndWorkers();

    // A worker's answer or death (answers.cpp).
    void Hashed(Running& job, const WorkerAnswer& answer);
    void Unreadable(Running& job, std::string message);
    void Answered(std::size_t at);
    void Died(Running& job, int status, const JobFindings* findings);
    std::string TimeoutText() const;

    // Each input's record, its output's placing, the batch's end (outcomes.cpp).
    void Record(std::size_t index, ReportRecord record, std::optional<std::size_t> sub = std::nullopt);
    void Record(const Running& job, ReportRecord record);
    void Flush();
    void PlaceOutput(Running& job, ReportRecord& r);
    int Finish(std::size_t started);

    const CliOptions& options_;
    pfshost::Format format_;
    pfshost::ConvertOptions convert_;
    BatchInputs inputs_;
    InputIdentities identities_;          // with --force only
    int outFd_;
    ReportFile* report_;
    // Finished before an earlier record, until it is: by input and, for
    // a container, by its records in the order its walk found them.
    std::map<std::pair<std::size_t, std::size_t>, ReportRecord> waiting_;
    std::size_t reported_ = 0;                      // records before this one are written
    std::size_t reportedSub_ = 0;                   // and of it, when a container, those before this one
    // The containers walked: the number of their records once the walk ended.
    std::map<std::size_t, std::optional<std::size_t>> containers_;
    std::unique_ptr<ContainerWalk> walk_;
    std::optional<std::size_t> held_;              // a container waiting for the walk before it
    std::deque<QueuedEntry> entries_;
    std::uint64_t heldBytes_ = 0;                   // the bytes of entries' copies held
    std::set<std::string> folders_;                 // the containers' folders below the output directory
    std::vector<Worker> workers_;
    std::optional<Running> ready_;       // the next input, prepared while the workers convert
    std::deque<Running> requeued_;       // handed to a worker that ended before it began them
    // For each input, whether its worker may open and place it itself
    // (empty when none may); and the output folders known to take unnamed
    // files, where they may.
    std::vector<bool> own_;
    OwnJobSetting ownSetting_;
    // Up to this many workers the batch does the whole work of the inputs
    // it prepares while they are busy (PrepareAhead).
    static constexpr int kBatchShares = 4;
    std::set<std::vector<std::string>> unnamedFolders_;
    std::vector<std::string> leftoverDirs_;   // the folder of the last input a worker places, open
    FdGuard leftoverFolder_;
    dev_t leftoverDev_ = 0;
    ino_t leftoverIno_ = 0;
    std::vector<char> message_;          // the last message from a worker, in its first messageLength_ bytes
    std::size_t messageLength_ = 0;
    std::vector<pollfd> polled_;
    FdGuard signals_;
    std::set<std::string> claimed_;
    Temporaries temporaries_;
    sigset_t oldMask_{};
    sigset_t stopping_{};   // the stopping signals, blocked while the batch runs
    int jobs_ = 1;
    bool interrupted_ = false;
    int stoppedBy_ = SIGINT;
    Tally tally_;
};

}  // namespace pfsconv
