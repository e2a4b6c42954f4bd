// A zip package written as it is made (minizip, from zlib): entries are
// deflated while their bytes arrive, so that no entry is held whole.  The
// package goes straight into a seekable output (a file, a device, memory)
// and through a temporary file into one that is not (a pipe).
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <string>
#include <string_view>

#include "xml_out.h"

namespace pfshost {

class ZipOut {
public:
    // Throws WriteError when the package cannot be started.
    explicit ZipOut(std::ostream& out);
    ~ZipOut();
    ZipOut(const ZipOut&) = delete;
    ZipOut& operator=(const ZipOut&) = delete;

    // A whole entry; stored (uncompressed) or deflated.
    void Add(const char* name, std::string_view data, bool stored);
    // Opens a deflated entry written through the answer until CloseEntry;
    // large: it may exceed 4 GiB (the entry then carries Zip64 sizes).
    ByteSink& Open(const char* name, bool large);
    void CloseEntry();
    // The central directory; afterwards every byte is in the output.
    void Finish();

    // The place the package is written to, as minizip's callbacks see it.
    struct Target {
        std::ostream* out = nullptr;    // a seekable output
        std::FILE* spool = nullptr;     // else this temporary file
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

    std::ostream& out_;
    Target target_;
    void* zip_ = nullptr;
    Entry entry_{*this};
    std::string entryName_;
};

}  // namespace pfshost
