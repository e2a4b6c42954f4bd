#include "host/document/run_spool.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace pfshost {

namespace {

// A run in the file: kind, attribute bits, size (2 bytes), text length
// (4 bytes), then the text.
constexpr std::size_t kHeader = 8;
constexpr std::size_t kBufferAt = std::size_t{1} << 16;

std::runtime_error SpoolError(const char* what) {
    return std::runtime_error(std::string("a paragraph too long to hold in memory could not be ") + what +
                              " its temporary file (" + std::strerror(errno) +
                              "); make room in the temporary folder (/tmp) and try again");
}

}  // namespace

void RunSpool::Write(const char* data, std::size_t size) {
    if (!file_.Open()) throw SpoolError("kept in");
    if (!file_.WriteAt(size_, data, size)) throw SpoolError("written to");
    size_ += size;
}

void RunSpool::Add(const Run& run) {
    const Attributes& a = run.attrs;
    const auto size = static_cast<std::uint16_t>(a.size);
    const auto length = static_cast<std::uint32_t>(run.text.size());
    const char header[kHeader] = {
        static_cast<char>(run.kind),
        static_cast<char>((a.bold ? 1 : 0) | (a.italic ? 2 : 0) | (a.underline ? 4 : 0) | (a.superscript ? 8 : 0) |
                          (a.subscript ? 16 : 0)),
        static_cast<char>(size & 0xFF),
        static_cast<char>(size >> 8),
        static_cast<char>(length & 0xFF),
        static_cast<char>((length >> 8) & 0xFF),
        static_cast<char>((length >> 16) & 0xFF),
        static_cast<char>(length >> 24),
    };
    buffer_.append(header, kHeader);
    buffer_ += run.text;
    if (buffer_.size() >= kBufferAt) Sync();
}

void RunSpool::Sync() {
    if (buffer_.empty()) return;
    Write(buffer_.data(), buffer_.size());
    buffer_.clear();
    if (!file_.Flush()) throw SpoolError("written to");
}

void RunSpool::Clear() {
    size_ = 0;
    buffer_.clear();
}

std::string_view RunReader::Bytes(std::size_t size) {
    const std::uint64_t end = offset_ + size;
    if (offset_ < bufferAt_ || end > bufferAt_ + buffer_.size()) {
        const std::size_t want = size > kBufferAt ? size : kBufferAt;
        const std::uint64_t left = spool_->size_ - offset_;
        const std::size_t n = left < want ? static_cast<std::size_t>(left) : want;
        buffer_.resize(n);
        bufferAt_ = offset_;
        if (n < size || !spool_->file_.ReadAt(offset_, buffer_.data(), n)) throw SpoolError("read from");
    }
    const std::string_view bytes = std::string_view(buffer_).substr(static_cast<std::size_t>(offset_ - bufferAt_), size);
    offset_ = end;
    return bytes;
}

const Run* RunReader::NextInSpool() {
    if (!spool_ || offset_ >= spool_->size_) return nullptr;
    const std::string_view h = Bytes(kHeader);
    const auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(h[i])); };
    run_.kind = static_cast<RunKind>(at(0));
    run_.attrs.bold = (at(1) & 1) != 0;
    run_.attrs.italic = (at(1) & 2) != 0;
    run_.attrs.underline = (at(1) & 4) != 0;
    run_.attrs.superscript = (at(1) & 8) != 0;
    run_.attrs.subscript = (at(1) & 16) != 0;
    run_.attrs.size = static_cast<int>(at(2) | at(3) << 8);
    const std::uint32_t length = at(4) | at(5) << 8 | at(6) << 16 | at(7) << 24;
    run_.text.assign(Bytes(length));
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
