// The page's entry points into the host library, called from the page's
// worker (web/site/worker.js): identify a document, convert it to one
// format, read the result's message and warnings.  Output is handed to the
// worker in pieces as it is written, so that the program's memory stays
// flat whatever the size of the output.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <new>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <vector>

#include "pfshost/convert.h"
#include "pfshost/input.h"
#include "pfshost/text.h"

// Hands size bytes at data to the worker (Module.pfsOutput), which keeps a
// copy; the bytes are reused afterwards.
EM_JS(void, pfsweb_emit, (const std::uint8_t* data, std::uint32_t size), {
    Module["pfsOutput"](HEAPU8.slice(data, data + size));
});

// Tells the worker (Module.pfsProgress) how far into the document the
// module has read: done of total bytes.
EM_JS(void, pfsweb_progress, (std::uint32_t done, std::uint32_t total), {
    Module["pfsProgress"](done, total);
});

namespace {

// The document in memory, telling the worker how far the module has read
// each time it gets another hundredth further.
class ProgressInput final : public pfshost::Input {
public:
    explicit ProgressInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.Size(); }
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
        const std::int64_t n = bytes_.ReadAt(offset, buffer, count);
        if (n > 0 && offset + static_cast<std::uint64_t>(n) > furthest_) {
            furthest_ = offset + static_cast<std::uint64_t>(n);
            const std::uint64_t hundredth = furthest_ * 100 / Size();
            if (hundredth > reported_) {
                reported_ = hundredth;
                pfsweb_progress(static_cast<std::uint32_t>(furthest_), static_cast<std::uint32_t>(Size()));
            }
        }
        return n;
    }

private:
    pfshost::BytesInput bytes_;
    std::uint64_t furthest_ = 0, reported_ = 0;
};

// A stream buffer that passes every full piece, and the rest on sync, to
// the worker.
class WorkerOutput final : public std::streambuf {
public:
    WorkerOutput() : piece_(1 << 20) { setp(piece_.data(), piece_.data() + piece_.size()); }

protected:
    int_type overflow(int_type ch) override {
        Flush();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override {
        Flush();
        return 0;
    }

private:
    void Flush() {
        const auto n = static_cast<std::uint32_t>(pptr() - pbase());
        if (n > 0) pfsweb_emit(reinterpret_cast<const std::uint8_t*>(pbase()), n);
        setp(piece_.data(), piece_.data() + piece_.size());
    }
    std::vector<char> piece_;
};

std::string gMessage;
std::vector<std::string> gWarnings;
std::string gScratch;   // the text the last string-answering call handed out

// Status codes the worker reads: those of pfshost::Status, and one more.
constexpr int kOutOfMemory = 100;
static_assert(static_cast<int>(pfshost::Status::Converted) == 0 &&
              static_cast<int>(pfshost::Status::NotADocument) == 1);

}  // namespace

extern "C" {

// The DOS code pages this build decodes, comma-separated ("CP437,CP737,...").
EMSCRIPTEN_KEEPALIVE const char* pfsweb_encodings() {
    gScratch.clear();
    for (const std::string& name : pfshost::AvailableEncodings()) {
        if (!gScratch.empty()) gScratch += ',';
        gScratch += name;
    }
    return gScratch.c_str();
}

// The kind of the document whose first size bytes are at data ("PFS: WRITE
// A", ...), or "" when it is none of the seven kinds.
EMSCRIPTEN_KEEPALIVE const char* pfsweb_identify(const std::uint8_t* data, std::uint32_t size) {
    const auto kind = pfshost::IdentifyBytes(std::span<const std::uint8_t>(data, size));
    gScratch = kind ? kind->kindName : std::string();
    return gScratch.c_str();
}

// Converts the document at data to format ("text", "markdown", "html",
// "json") as pfsconv does with -t format -w width -e encoding on a file
// called name whose SHA-256 (hex, made by the page) is sha256.  The output goes to Module.pfsOutput, the progress to
// Module.pfsProgress; answers the status
// (0 converted, 1 not a document, 2 input error, 3 output error, 4 module
// error, 100 out of memory) and keeps the message and warnings.
EMSCRIPTEN_KEEPALIVE int pfsweb_convert(const std::uint8_t* data, std::uint32_t size, const char* name,
                                        const char* format, int width, const char* encoding,
                                        const char* sha256) {
    gMessage.clear();
    gWarnings.clear();
    try {
        pfshost::ConvertOptions options;
        options.format = pfshost::ParseFormat(format).value_or(pfshost::Format::Text);
        options.width = width;
        options.encoding = encoding;
        options.displayName = name;
        options.sourceSha256 = sha256;
        WorkerOutput piece;
        std::ostream out(&piece);
        const std::span<const std::uint8_t> bytes(data, size);
        pfshost::ConvertResult r;
        if (bytes.empty()) {
            r = pfshost::ConvertBytes(bytes, name, out, options);   // which says that it is empty
        } else {
            ProgressInput in(bytes);
            r = pfshost::ConvertInput(in, name, out, options);
        }
        out.flush();
        gMessage = std::move(r.message);
        gWarnings = std::move(r.warnings);
        return static_cast<int>(r.status);
    } catch (const std::bad_alloc&) {
        gMessage = "converting " + pfshost::PrintableName(name) +
                   " ran out of the memory this page may use; close other tabs and try again, or "
                   "convert it with pfsconv on this machine";
        return kOutOfMemory;
    }
}

EMSCRIPTEN_KEEPALIVE const char* pfsweb_message() { return gMessage.c_str(); }
EMSCRIPTEN_KEEPALIVE int pfsweb_warning_count() { return static_cast<int>(gWarnings.size()); }
EMSCRIPTEN_KEEPALIVE const char* pfsweb_warning(int i) {
    return i >= 0 && static_cast<std::size_t>(i) < gWarnings.size() ? gWarnings[static_cast<std::size_t>(i)].c_str()
                                                                    : "";
}

}  // extern "C"
