// A zip package written as it is made (minizip, from zlib): entries are
// deflated while their bytes arrive, so that no entry is held whole.  The
// package is made on a thread of its own, beside the thread that makes
// the entries' bytes, a few blocks behind: every call into minizip (an
// entry opened, its blocks, its end, a whole entry) waits its turn in one
// queue, so that the writer goes on with the next entry while the last
// one is deflated, and the calls, and so the bytes, are those made one
// after the other.  A failure shows at the next call that can say it.
// The package goes straight into a seekable output (a file, a device,
// memory) and through a temporary file into one that is not (a pipe).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "host/base/temp_file.h"
#include "host/writers/package/xml_out.h"

namespace pfshost {

// Inputs larger than this may make an XML entry past what a zip entry
// without Zip64 sizes holds (an input byte becomes at most a few dozen XML
// bytes): their large entries are opened as such.
inline constexpr std::uint64_t kZip64FromInput = std::uint64_t{64} << 20;

class ZipOut {
public:
    // Throws WriteError when the package cannot be started.  spooled: the
    // package goes through a temporary file even into a seekable output
    // (it reaches the output only at Finish, so that one dropped before
    // leaves the output as it was).
    explicit ZipOut(std::ostream& out, bool spooled = false);
    ~ZipOut();
    ZipOut(const ZipOut&) = delete;
    ZipOut& operator=(const ZipOut&) = delete;

    // A whole entry; stored (uncompressed) or deflated.
    void Add(const char* name, std::string_view data, bool stored);
    // Opens a deflated entry written through the answer until CloseEntry;
    // large: it may exceed 4 GiB (the entry then carries Zip64 sizes).
    ByteSink& Open(const char* name, bool large);
    void CloseEntry();
    // A spooled package into a seekable output that stood at its start:
    // what the temporary file holds is copied into the output, and the
    // package goes on straight into it (the same bytes as if it had never
    // been spooled), needing no more temporary room.  Between the
    // entries' blocks, even inside an entry.  Throws WriteError when the
    // output refuses the bytes.
    void Unspool();
    // The central directory; afterwards every byte is in the output.
    void Finish();

    // The place the package is written to, as minizip's callbacks see it.
    struct Target {
        std::ostream* out = nullptr;    // a seekable output
        TempFile* spool = nullptr;      // else this temporary file,
        std::uint64_t at = 0;           // written at this offset
        bool failed = false;
    };

private:
    class Entry final : public ByteSink {
    public:
        explicit Entry(ZipOut& zip) : zip_(zip) {}
        bool Write(const char* data, std::size_t size) override;
        std::string Error() const override;

    private:
        ZipOut& zip_;
    };

    // A call into minizip, made on the packaging thread.
    struct Task {
        enum class Kind : std::uint8_t { Open, Bytes, Close, Whole } kind;
        std::string name;    // of the entry (Open, Whole)
        std::string bytes;   // Bytes, Whole
        bool flag = false;   // Open: large; Whole: stored
    };

    // Why the target took no more bytes, and what to do.
    std::string Refused() const;
    // The packaging thread's work: the tasks, in order, until the end.
    void Package();
    // One task; "" when it went well, else the failure's message.
    std::string Run(const Task& task);
    // A task to the packaging thread, once the queue has room.
    void Queue(Task&& task);
    // Waits until every task queued is done; throws WriteError if one failed.
    void Drain();
    void Stop();   // ends the packaging thread, dropping what is queued
    void ThrowIfFailed();

    // Copies the package from its temporary file to the output.
    void CopySpool();

    std::ostream& out_;
    TempFile spool_;
    Target target_;
    void* zip_ = nullptr;
    Entry entry_{*this};
    std::string entryName_;           // of the open entry
    std::string block_;               // bytes of the open entry not yet queued
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> queue_;
    std::size_t queuedBytes_ = 0;
    bool busy_ = false;               // the packaging thread is running a task
    bool ending_ = false;             // no more tasks will come
    std::string failure_;             // the first task that failed, why
    std::thread packager_;
};

}  // namespace pfshost
