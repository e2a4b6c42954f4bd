// A zip package written as it is made (minizip, from zlib): entries are
// deflated while their bytes arrive, so that no entry is held whole; a
// streamed entry is deflated on a thread of its own, beside the thread
// that makes its bytes, a few blocks behind.  The package goes straight
// into a seekable output (a file, a device, memory) and through a
// temporary file into one that is not (a pipe).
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

    void Check(int answer, const char* name, const char* what);
    // Why the target took no more bytes, and what to do.
    std::string Refused() const;
    // The deflating thread's work: blocks from the queue into the entry.
    void Deflate();
    void Hand(std::string&& block);   // a block to the deflating thread

    // Copies the package from its temporary file to the output.
    void CopySpool();

    std::ostream& out_;
    TempFile spool_;
    Target target_;
    void* zip_ = nullptr;
    Entry entry_{*this};
    std::string entryName_;
    std::string block_;               // bytes not yet handed on
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;   // blocks waiting to be deflated
    bool ending_ = false;             // no more blocks will come
    bool deflateFailed_ = false;
    bool deflating_ = false;          // the deflating thread is writing a block
    std::thread deflater_;
};

}  // namespace pfshost
