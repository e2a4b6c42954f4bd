// The disk images and archives of a batch: each walked in a process of its
// own (walk_child.h), one at a time, its entries queued as they come and
// prepared like the files of a folder, each into its place in the
// container's folder (pfshost::TreeOf), its records kept together in the
// order the walk found them.  A walk that dies or stops getting on costs
// one record; what it sent before is converted.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pfshost/containers.h"
#include "pfshost/kinds.h"
#include "pfshost/messages.h"
#include "pfshost/temporary_limit.h"
#include "container_records.h"
#include "names.h"
#include "open_item.h"
#include "origin_codec.h"
#include "run.h"
#include "walk_client.h"

namespace pfsconv {

// Whether the input (its head and size) is a disk image or archive to walk;
// one that is not walked without --images says so in r.
bool Batch::IsContainer(std::size_t index, std::span<const std::uint8_t> head, std::uint64_t size, ReportRecord& r) {
    if (inputs_.imageRoot && index == 0) return true;
    if (!options_.images) {
        SkippedContainer(head, size, r);
        return false;
    }
    return pfshost::ContainersSupported() && pfshost::SniffContainer(head, size) != pfshost::ContainerKind::None;
}

// Walks the container input index now, or once the walk before it ends.
void Batch::BeginContainer(std::size_t index) {
    containers_.emplace(index, std::nullopt);
    if (walk_ != nullptr) {
        held_ = index;
        return;
    }
    StartWalk(index);
}

// The folder of a container's tree: the output directory itself for
// -r IMAGE; else where the image's output would go, named as the image
// ("disks/floppy.img"), or, when an earlier output took that name (an
// image named as a document's output), with "~2", "~3", ... after it.
std::vector<std::string> Batch::ContainerFolder(std::size_t index) {
    if (inputs_.imageRoot) return {};
    std::vector<std::string> dirs = inputs_.PlaceOf(index);
    if (dirs.empty()) return dirs;
    std::string relDir;
    for (std::size_t i = 0; i + 1 < dirs.size(); ++i) relDir = JoinPath(relDir, dirs[i]);
    const std::string name = dirs.back();
    for (int n = 2; Taken(JoinPath(relDir, dirs.back())); ++n) dirs.back() = name + "~" + std::to_string(n);
    folders_.insert(JoinPath(relDir, dirs.back()));
    return dirs;
}

void Batch::StartWalk(std::size_t index) {
    auto info = std::make_shared<ContainerInfo>();
    info->index = index;
    info->path = inputs_.list.Path(index);
    info->base = ContainerFolder(index);
    struct stat st {};
    if (stat(info->path.c_str(), &st) == 0) {
        info->dev = st.st_dev;
        info->ino = st.st_ino;
    }
    auto walk = std::make_unique<ContainerWalk>();
    walk->container = info;
    if (!walk->client.Start(info->path, options_.Walk(), WalkCopy::Whole, oldMask_)) {
        Record(index, ProblemRecord(info->path, Outcome::WalkFailed, {},
                                    "cannot start the walk of " + PrintableName(info->path) + ": " + Errno(errno) +
                                        "; lower -j or free some memory"),
               0);
        containers_[index] = 1;
        Flush();
        return;
    }
    walk_ = std::move(walk);
}

// What the walk sent: an entry, queued; a problem, recorded; its end.
void Batch::ReadWalk() {
    WalkMessage m;
    if (!walk_->client.Read(m)) {
        WalkDied(false);
        return;
    }
    const ContainerInfo& info = *walk_->container;
    switch (m.tag) {
        case WalkTag::Entry: {
            QueuedEntry entry;
            entry.container = walk_->container;
            entry.sub = walk_->subs++;
            entry.origin = std::move(m.origin);
            entry.content = std::move(m.content);
            entry.size = entry.content.Get() >= 0 ? m.size : 0;
            entry.message = std::move(m.message);
            heldBytes_ += entry.size;
            if (entry.sub > 0) tally_.Expect(1);
            entries_.push_back(std::move(entry));
            break;
        }
        case WalkTag::Problem:
            if (walk_->subs > 0) tally_.Expect(1);
            ++walk_->problems;
            Record(info.index, ProblemRecord(info.path, ProblemOutcome(m.problem), m.origin, std::move(m.message)),
                   walk_->subs++);
            break;
        case WalkTag::End:
            if (!m.opened && walk_->problems == 0) {
                if (walk_->subs > 0) tally_.Expect(1);
                Record(info.index, ProblemRecord(info.path, Outcome::NotAnImage, {}, std::move(m.message)),
                       walk_->subs++);
            }
            walk_->client.Finish();
            EndWalk();
            break;
        default: break;
    }
}

// Lets the walk send its next entry once the batch has room for it: fewer
// entries queued than workers, and its copy within the temporary limit
// (with the copies held; alone, when none is held).
void Batch::AnswerWalk() {
    if (walk_ == nullptr || !walk_->client.Asking()) return;
    const std::uint64_t size = walk_->client.AskedSize();
    const std::uint64_t limit = pfshost::TemporaryLimit();
    bool answered = true;
    if (limit != 0 && size > limit) {
        answered = walk_->client.Answer(false);
    } else if (entries_.size() < static_cast<std::size_t>(jobs_) &&
               (limit == 0 || heldBytes_ == 0 || heldBytes_ + size <= limit)) {
        answered = walk_->client.Answer(true);
    }
    if (!answered) WalkDied(false);
}

void Batch::StopLateWalk() {
    if (walk_ != nullptr && walk_->client.Late(kWalkPatience * options_.timeoutSeconds)) WalkDied(true);
}

// The walk died, went silent or was stopped as late: one record says so.
void Batch::WalkDied(bool late) {
    const int status = walk_->client.Stop();
    const ContainerInfo& info = *walk_->container;
    ReportRecord r = ProblemRecord(info.path, Outcome::WalkFailed, {},
                                   WalkFailedMessage(info.path, status, late, kWalkPatience * options_.timeoutSeconds,
                                                     walk_->subs));
    if (walk_->subs > 0) tally_.Expect(1);
    Record(info.index, std::move(r), walk_->subs++);
    EndWalk();
}

// The walk is over: its container's records are counted, so that the
// report can go past it, and a container held for it starts.
void Batch::EndWalk() {
    const ContainerInfo& info = *walk_->container;
    if (walk_->subs == 0) {
        Record(info.index, ProblemRecord(info.path, Outcome::ImageEmpty, {}, EmptyContainerMessage(info.path)),
               walk_->subs++);
    }
    containers_[info.index] = walk_->subs;
    walk_.reset();
    Flush();
    if (held_) {
        const std::size_t next = *held_;
        held_.reset();
        StartWalk(next);
    }
}

// A stopped batch: the walk is stopped, the entries it queued are not
// started, and a container held for it is not begun.
void Batch::StopWalk() {
    if (walk_ != nullptr) {
        walk_->client.Stop();
        const ContainerInfo& info = *walk_->container;
        ReportRecord r = Skipped(info.path, Outcome::Interrupted,
                                 "the batch was interrupted while " + PrintableName(info.path) +
                                     " was read; its files after the " + std::to_string(walk_->subs) +
                                     " found were not begun");
        r.origin = pfshost::SourceOrigin{};
        r.origin->levels.push_back(pfshost::ContainerLevel{info.path, "", ""});
        if (walk_->subs > 0) tally_.Expect(1);
        Record(info.index, std::move(r), walk_->subs++);
        containers_[info.index] = walk_->subs;
        walk_.reset();
    }
    for (QueuedEntry& entry : entries_) {
        ReportRecord r = Skipped(EntryPath(entry.origin), Outcome::NotStarted,
                                 "the batch was interrupted before " + PrintableName(EntryPath(entry.origin)) +
                                     " was begun; nothing was written for it");
        r.origin = entry.origin;
        heldBytes_ -= entry.size;
        Record(entry.container->index, std::move(r), entry.sub);
    }
    entries_.clear();
    if (held_) {
        const std::string path = inputs_.list.Path(*held_);
        containers_.erase(*held_);
        Record(*held_, Skipped(path, Outcome::NotStarted,
                               "the batch was interrupted before " + PrintableName(path) +
                                   " was begun; nothing was written for it"));
        held_.reset();
    }
    Flush();
}

// An entry the walk sent, prepared like a file of a folder: identified
// from its head, its output placed in the container's folder by where it
// lies, its copy handed to a worker with its origin.
std::optional<Running> Batch::PrepareEntry(QueuedEntry entry) {
    const ContainerInfo& info = *entry.container;
    ReportRecord r;
    r.path = EntryPath(entry.origin);
    r.origin = entry.origin;
    std::optional<Running> job;
    EntryHead head;
    if (!ReadEntryHead(entry.content.Get(), r.path, entry.message, head, r.message)) {
        r.outcome = Outcome::InputError;
        r.size = entry.origin.size;
        Record(info.index, std::move(r), entry.sub);
    } else {
        const std::span<const std::uint8_t> bytes = head.Bytes();
        const std::optional<std::span<const std::uint8_t>> whole =
            entry.size == bytes.size() ? std::optional(bytes) : std::nullopt;
        const auto kind = pfshost::IdentifyBytes(bytes);
        OutputPlace place;
        Running made;
        struct stat image {};
        image.st_dev = info.dev;
        image.st_ino = info.ino;
        std::vector<std::string> dirs = info.base;
        for (std::string& part : pfshost::TreeOf(entry.origin)) dirs.push_back(std::move(part));
        if (!kind) {
            r.outcome = Outcome::NotADocument;
            r.message = entry.size == 0 ? pfshost::EmptyMessage(r.path) : pfshost::UnidentifiedMessage(r.path, bytes);
            job = Settle(info.index, std::move(r), entry.content, whole, entry.size, entry.sub);
        } else {
            r.kind = kind->kindName;
            r.typeId = kind->typeId;
            if (!FindOutputPlace(std::move(dirs), image, true, r, place) || !MakeOutput(place, r, made)) {
                job = Settle(info.index, std::move(r), entry.content, whole, entry.size, entry.sub);
            } else {
                made.index = info.index;
                made.sub = entry.sub;
                made.inputDev = info.dev;
                made.inputIno = info.ino;
                made.inFd = std::move(entry.content);
                made.dirFd = std::move(place.dir);
                made.record = std::move(r);
                job = std::move(made);
            }
        }
    }
    if (job) {
        job->origin = EncodeOrigin(entry.origin);
        job->heldBytes = entry.size;
    } else {
        heldBytes_ -= entry.size;
    }
    return job;
}

// In a worker's process, forked while a walk runs: neither the walk's
// socket nor a queued entry's copy stays open there.
void Batch::CloseWalkInChild() {
    if (walk_ != nullptr && walk_->client.Socket() >= 0) close(walk_->client.Socket());
    for (QueuedEntry& entry : entries_) close(entry.content.Release());
}

}  // namespace pfsconv
