#include "host/document/run_spool.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace pfshost {

namespace {

// A run in the file, in as few bytes as an attribute change at every
// character allows: one byte of kind (3 bits) and attribute bits (5), a
// number (below) of the text's length times two, plus one when the size
// follows as a number of its own (it differs from the run before's), then
// the text.  A number takes 7 bits a byte, low ones first, the top bit set
// in every byte but its last.
constexpr unsigned kKindBits = 3;
// What is written and read at a time.
constexpr std::size_t kBufferAt = Threshold(std::size_t{1} << 16, 256);

std::runtime_error SpoolError(const char* what, const TempFile& file) {
    return std::runtime_error(std::string("a paragraph too long to hold in memory could not be ") + what +
                              " its temporary file: " + file.Why());
}

void AppendNumber(std::string& out, std::uint64_t n) {
    while (n >= 0x80) {
        out += static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    out += static_cast<char>(n);
}

unsigned AttributeBits(const Attributes& a) {
    return (a.bold ? 1u : 0u) | (a.italic ? 2u : 0u) | (a.underline ? 4u : 0u) | (a.superscript ? 8u : 0u) |
           (a.subscript ? 16u : 0u);
}

}  // namespace

void RunSpool::Write(const char* data, std::size_t size) {
    if (!file_.Open()) throw SpoolError("kept in", file_);
    if (!file_.WriteAt(size_, data, size)) throw SpoolError("written to", file_);
    size_ += size;
}

void RunSpool::Add(const Run& run) {
    const Attributes& a = run.attrs;
    buffer_ += static_cast<char>(static_cast<unsigned>(run.kind) | AttributeBits(a) << kKindBits);
    const bool sizeChanged = a.size != lastSize_;
    AppendNumber(buffer_, std::uint64_t{run.text.size()} << 1 | (sizeChanged ? 1u : 0u));
    if (sizeChanged) AppendNumber(buffer_, static_cast<std::uint32_t>(a.size));
    lastSize_ = a.size;
    buffer_ += run.text;
    if (buffer_.size() >= kBufferAt) Sync();
}

void RunSpool::Sync() {
    if (buffer_.empty()) return;
    Write(buffer_.data(), buffer_.size());
    buffer_.clear();
    if (!file_.Flush()) throw SpoolError("written to", file_);
}

void RunSpool::Clear() {
    size_ = 0;
    buffer_.clear();
    lastSize_ = kDefaultCharSize;
}

std::string_view RunReader::Bytes(std::size_t size) {
    const std::uint64_t end = offset_ + size;
    if (offset_ < bufferAt_ || end > bufferAt_ + buffer_.size()) {
        const std::size_t want = size > kBufferAt ? size : kBufferAt;
        const std::uint64_t left = spool_->size_ - offset_;
        const std::size_t n = left < want ? static_cast<std::size_t>(left) : want;
        buffer_.resize(n);
        bufferAt_ = offset_;
        if (n < size || !spool_->file_.ReadAt(offset_, buffer_.data(), n)) throw SpoolError("read from", spool_->file_);
    }
    const std::string_view bytes = std::string_view(buffer_).substr(static_cast<std::size_t>(offset_ - bufferAt_), size);
    offset_ = end;
    return bytes;
}

std::uint64_t RunReader::Number() {
    std::uint64_t n = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(Bytes(1)[0]);
        if (shift < 64) n |= std::uint64_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0) return n;
    }
}

const Run* RunReader::NextInSpool() {
    if (!spool_ || offset_ >= spool_->size_) return nullptr;
    const auto head = static_cast<unsigned char>(Bytes(1)[0]);
    const unsigned bits = head >> kKindBits;
    run_.kind = static_cast<RunKind>(head & ((1u << kKindBits) - 1));
    run_.attrs.bold = (bits & 1) != 0;
    run_.attrs.italic = (bits & 2) != 0;
    run_.attrs.underline = (bits & 4) != 0;
    run_.attrs.superscript = (bits & 8) != 0;
    run_.attrs.subscript = (bits & 16) != 0;
    const std::uint64_t length = Number();
    if ((length & 1) != 0) run_.attrs.size = static_cast<int>(static_cast<std::uint32_t>(Number()));
    run_.text.assign(Bytes(static_cast<std::size_t>(length >> 1)));
    return &run_;
}

KeptParagraph KeptParagraph::Copy(const Paragraph& paragraph, const RunSpool& runs) {
    KeptParagraph kept{paragraph, std::make_unique<RunSpool>()};
    RunReader reader(runs);
    while (const Run* r = reader.Next()) kept.spool->Add(*r);
    kept.spool->Sync();
    return kept;
}

}  // namespace pfshost
