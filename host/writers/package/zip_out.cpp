/*
 * Builds a zip package on a thread of its own. Calls to ZipOut become tasks (a whole entry, an
 * opening, a block of bytes, a closing) in a bounded queue, and the packaging thread hands them to
 * minizip, whose callbacks write to a Target: the output itself or a temporary spool file. mutex_
 * guards the queue, its counts and the first failure, which stops further work and reaches the
 * caller at a later call. An entry goes Open, writes, CloseEntry; Finish comes last, once the
 * thread has been joined.
 */
#include "host/writers/package/zip_out.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <ostream>
#include <vector>

#include "host/base/thresholds.h"
#include "host/writers/odf/odt_writer.h"
#include "host/writers/package/package_libraries.h"

namespace pfshost {

namespace {

using Target = ZipOut::Target;

Target* From(voidpf stream) { return static_cast<Target*>(stream); }

// Hands back the Target as minizip's stream, so the other callbacks receive it and no file is
// opened by name.
extern "C" voidpf ZCALLBACK OpenTarget(voidpf opaque, const void*, int) { return opaque; }

extern "C" uLong ZCALLBACK ReadTarget(voidpf, voidpf, void*, uLong) { return 0; }

extern "C" uLong ZCALLBACK WriteTarget(voidpf, voidpf stream, const void* buf, uLong size) {
    Target* t = From(stream);
    // A failure sticks: once bytes were refused, nothing more is written after the gap.
    if (t->failed) return 0;
    if (t->spool != nullptr) {
        if (t->spool->WriteAt(t->at, buf, size)) {
            t->at += size;
        } else {
            t->failed = true;
        }
    } else if (!t->out->write(static_cast<const char*>(buf), static_cast<std::streamsize>(size))) {
        t->failed = true;
    }
    return t->failed ? 0 : size;
}

extern "C" ZPOS64_T ZCALLBACK TellTarget(voidpf, voidpf stream) {
    Target* t = From(stream);
    if (t->spool != nullptr) return t->at;
    const std::streamoff at = t->out->tellp();
    return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
}

// minizip goes back when an entry closes, to put its checksum and sizes into the header written at
// its opening. For a spool only the number moves: at 100, an offset of 20 from the current place
// gives 120.
extern "C" long ZCALLBACK SeekTarget(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    Target* t = From(stream);
    const int whence = origin == ZLIB_FILEFUNC_SEEK_SET ? SEEK_SET : origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : SEEK_END;
    // A seek that fails is a failed output (a full disk shows when the
    // buffered bytes go out before the seek).
    if (t->spool != nullptr) {
        t->at = offset + (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? t->at : t->spool->Size());
        return t->failed ? -1 : 0;
    }
    const std::ios_base::seekdir dir = whence == SEEK_SET ? std::ios_base::beg : whence == SEEK_CUR ? std::ios_base::cur : std::ios_base::end;
    if (!t->out->seekp(static_cast<std::streamoff>(offset), dir)) t->failed = true;
    return t->failed ? -1 : 0;
}

extern "C" int ZCALLBACK CloseTarget(voidpf, voidpf) { return 0; }

extern "C" int ZCALLBACK ErrorTarget(voidpf, voidpf stream) { return From(stream)->failed ? 1 : 0; }

// 1980-01-01 00:00:00, the earliest time a zip entry can carry: the same
// for every run, in every time zone.
zip_fileinfo EntryInfo() {
    zip_fileinfo info{};
    info.tmz_date.tm_year = 1980;
    // Months count from 0 here, so this is January.
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 1;
    // Zero makes minizip take the date from tmz_date.
    info.dosDate = 0;
    // A regular file readable by all, whatever the umask of the writer.
    info.external_fa = 0100644ul << 16;
    return info;
}

// Made on Unix (3), by a writer of version 2.0, so that readers take the
// external attributes as permissions.
constexpr uLong kVersionMadeBy = (3u << 8) | 20u;
constexpr int kDeflateLevel = 1;   // fast: the package is as large as the document's text
constexpr std::size_t kBlock = Threshold(std::size_t{1} << 18, 512);
// What memory the queue may take: its blocks' bytes, and its tasks.
constexpr std::size_t kBytesQueued = 4 * kBlock;
// Openings and closings carry no bytes, so the byte limit alone would not hold them back.
constexpr std::size_t kTasksQueued = 64;

}  // namespace

ZipOut::ZipOut(std::ostream& out, bool spooled) : out_(out) {
    // A seekable output takes the package directly; a pipe through a
    // temporary file.
    out.flush();
    if (!spooled) {
        // tellp answers -1 for an output that cannot be sought in. The stream's state is then
        // cleared, as the finished package is still to be copied into it.
        const std::streamoff start = out.tellp();
        if (start >= 0 && out) target_.out = &out;
        else out.clear();
    }
    if (target_.out == nullptr) {
        if (!spool_.Open()) {
            if (spooled) throw WriteError("no temporary file can be made for the package: " + spool_.Why());
            throw WriteError("the output cannot be sought in and no temporary file can be made for the package: " +
                             spool_.Why() + " (or write to a file)");
        }
        target_.spool = &spool_;
    }
    zlib_filefunc64_def calls{};
    calls.zopen64_file = &OpenTarget;
    calls.zread_file = &ReadTarget;
    calls.zwrite_file = &WriteTarget;
    calls.ztell64_file = &TellTarget;
    calls.zseek64_file = &SeekTarget;
    calls.zclose_file = &CloseTarget;
    calls.zerror_file = &ErrorTarget;
    // The callbacks look into target_ at each call, which lets Unspool redirect them while the
    // package is open.
    calls.opaque = &target_;
    zip_ = Zip().zipOpen2_64("package", APPEND_STATUS_CREATE, nullptr, &calls);
    if (zip_ == nullptr) throw WriteError("cannot start the package (out of memory?)");
}

ZipOut::~ZipOut() {
    // Joins the thread first, so that zipClose never runs beside a task. zip_ is still set only if
    // Finish did not get as far as closing it.
    Stop();
    if (zip_ != nullptr) Zip().zipClose(static_cast<zipFile>(zip_), nullptr);
}

std::string ZipOut::Refused() const {
    if (target_.spool != nullptr) return "the package's temporary file took no more: " + spool_.Why();
    return "the output refused the bytes; check that the disk is not full and accepts writing";
}

// Runs on the packaging thread without the mutex, and answers an empty string for success. The
// task's flag means "large" (zip64) for Open but "stored" for Whole. The negative window size asks
// for raw deflate, the form zip entries hold.
std::string ZipOut::Run(const Task& task) {
    auto* zip = static_cast<zipFile>(zip_);
    const ZipFunctions& lib = Zip();
    const zip_fileinfo info = EntryInfo();
    const auto open = [&](bool stored, bool large) {
        return lib.zipOpenNewFileInZip4_64(zip, task.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                           stored ? 0 : Z_DEFLATED, stored ? 0 : kDeflateLevel, 0, -MAX_WBITS,
                                           DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy, 0,
                                           large ? 1 : 0) == ZIP_OK;
    };
    const auto write = [&] {
        return lib.zipWriteInFileInZip(zip, task.bytes.data(), static_cast<unsigned>(task.bytes.size())) == ZIP_OK;
    };
    const auto close = [&] { return lib.zipCloseFileInZip(zip) == ZIP_OK; };
    bool ok = false;
    const char* what = "package";
    switch (task.kind) {
        case Task::Kind::Open: ok = open(false, task.flag); break;
        case Task::Kind::Bytes: what = "write"; ok = write(); break;
        case Task::Kind::Close: what = "finish"; ok = close(); break;
        case Task::Kind::Whole: ok = open(task.flag, false) && write() && close(); break;
    }
    // A refused write counts as a failure even where the library answered ZIP_OK.
    if (ok && !target_.failed) return std::string();
    if (task.kind == Task::Kind::Bytes && !target_.failed) {
        return "the zip library failed writing " + task.name + " (out of memory?)";
    }
    return std::string("cannot ") + what + " " + task.name + ": " +
           (target_.failed ? Refused() : std::string("the zip library failed (out of memory?)"));
}

void ZipOut::Package() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !queue_.empty() || ending_; });
            // Reached with an empty queue only when ending_ is set.
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
            // Set under the same lock that takes the task out, so Drain cannot find the queue
            // empty and the thread idle while a task is in hand.
            busy_ = failure_.empty();
            if (!busy_) {
                queuedBytes_ -= task.bytes.size();
                changed_.notify_all();
                continue;   // after a failure the rest is dropped
            }
        }
        std::string failure;
        try {
            failure = Run(task);
        } catch (const std::bad_alloc&) {
            failure = "the package ran out of memory";
        }
        std::lock_guard lock(mutex_);
        busy_ = false;
        // A task's bytes count against the limit until it is done, not just until it leaves the
        // queue.
        queuedBytes_ -= task.bytes.size();
        if (failure_.empty()) failure_ = std::move(failure);
        changed_.notify_all();
    }
}

void ZipOut::Queue(Task&& task) {
    std::unique_lock lock(mutex_);
    if (!packager_.joinable()) packager_ = std::thread([this] { Package(); });
    // With blocks of 256 KiB the limit is 1 MiB, so a fifth block waits for one of four to be
    // written. An empty queue admits a task of any size; otherwise a whole entry above the limit
    // would wait forever.
    changed_.wait(lock, [&] {
        return queue_.empty() || !failure_.empty() ||
               (queuedBytes_ + task.bytes.size() <= kBytesQueued && queue_.size() < kTasksQueued);
    });
    // The task is dropped without a word here; callers learn of it from ThrowIfFailed or from the
    // next Write.
    if (!failure_.empty()) return;
    queuedBytes_ += task.bytes.size();
    queue_.push_back(std::move(task));
    lock.unlock();
    changed_.notify_all();
}

void ZipOut::Drain() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return (queue_.empty() && !busy_) || !failure_.empty(); });
    }
    ThrowIfFailed();
}

void ZipOut::ThrowIfFailed() {
    std::lock_guard lock(mutex_);
    if (!failure_.empty()) throw WriteError(failure_);
}

void ZipOut::Stop() {
    if (!packager_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        // A failure set here makes the thread drop what is queued instead of writing it. When
        // Finish calls, Drain has already emptied the queue.
        if (failure_.empty()) failure_ = "the package was dropped before it was finished";
    }
    changed_.notify_all();
    packager_.join();
}

void ZipOut::Add(const char* name, std::string_view data, bool stored) {
    // The data is copied, because the task may run after the caller's view has gone.
    Queue(Task{Task::Kind::Whole, name, std::string(data), stored});
    ThrowIfFailed();
}

ByteSink& ZipOut::Open(const char* name, bool large) {
    Queue(Task{Task::Kind::Open, name, std::string(), large});
    ThrowIfFailed();
    entryName_ = name;
    // There is one block_ and one entry_ for the whole package, so only one entry can be filled at
    // a time.
    block_.clear();
    block_.reserve(kBlock);
    return entry_;
}

bool ZipOut::Entry::Write(const char* data, std::size_t size) {
    ZipOut& z = zip_;
    {
        std::lock_guard lock(z.mutex_);
        if (!z.failure_.empty()) return false;
    }
    while (size > 0) {
        // With 256 KiB blocks and 200 KiB gathered, a write of 100 KiB adds 56, queues the full
        // block and leaves 44 in the next.
        const std::size_t take = std::min(size, kBlock - z.block_.size());
        z.block_.append(data, take);
        data += take;
        size -= take;
        if (z.block_.size() == kBlock) {
            z.Queue(Task{Task::Kind::Bytes, z.entryName_, std::move(z.block_), false});
            z.block_.clear();
            z.block_.reserve(kBlock);
        }
    }
    // True means taken, not yet written: a later failure shows at the next Write or at CloseEntry.
    return true;
}

std::string ZipOut::Entry::Error() const {
    std::lock_guard lock(zip_.mutex_);
    return zip_.failure_.empty() ? "the zip library failed writing " + zip_.entryName_ + " (out of memory?)"
                                 : zip_.failure_;
}

void ZipOut::CloseEntry() {
    // The last, partly filled block must be queued ahead of the closing.
    if (!block_.empty()) Queue(Task{Task::Kind::Bytes, entryName_, std::move(block_), false});
    block_.clear();
    Queue(Task{Task::Kind::Close, entryName_, std::string(), false});
    ThrowIfFailed();
}

// Moves a package begun in the spool over to the output: what is written so far is copied, and
// later writes, tells and seeks act on out_ itself. With spool cleared, Finish does not copy a
// second time.
void ZipOut::Unspool() {
    if (target_.spool == nullptr) return;
    // The packaging thread idle, with nothing queued: nothing is written
    // while the target changes.
    Drain();
    CopySpool();
    target_.spool = nullptr;
    target_.out = &out_;
}

void ZipOut::Finish() {
    Drain();
    Stop();
    const int answer = Zip().zipClose(static_cast<zipFile>(zip_), nullptr);
    // Cleared before anything is thrown, so the destructor does not close the package twice.
    zip_ = nullptr;
    if (answer != ZIP_OK || target_.failed) {
        throw WriteError("cannot finish the package: " +
                         (target_.failed ? Refused() : std::string("the zip library failed (out of memory?)")));
    }
    // Only now does the spool also hold the central directory, which zipClose writes.
    if (target_.spool != nullptr) CopySpool();
}

void ZipOut::CopySpool() {
    std::vector<char> buffer(std::size_t{1} << 16);
    for (std::uint64_t at = 0; at < spool_.Size();) {
        // The last piece is cut to what remains: 150,000 bytes go as 65,536, 65,536 and 18,928.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), spool_.Size() - at));
        if (!spool_.ReadAt(at, buffer.data(), n)) {
            throw WriteError("cannot read the package back from its temporary file: " + spool_.Why());
        }
        if (!out_.write(buffer.data(), static_cast<std::streamsize>(n))) {
            throw WriteError("the output refused the package; check that the disk or device is not full and accepts writing");
        }
        at += n;
    }
}

}  // namespace pfshost
