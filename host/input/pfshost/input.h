// The inputs a caller opens itself and hands to ConvertInput (convert.h):
// a file it has opened (the batch worker's), bytes it holds, or a reader of
// its own (the page's, which reports how far the module has read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "pfshost/export.h"

namespace pfshost {

// Module positions are 32-bit: larger inputs are refused.
inline constexpr std::uint64_t kMaxInputSize = 0xFFFFFFFFull;

// A document of known size, read by position.
class PFSHOST_API Input {
public:
    Input() = default;
    virtual ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The document's size in bytes (at most kMaxInputSize).
    virtual std::uint64_t Size() const = 0;
    // Reads up to count bytes at offset into buffer: the number read, 0 at
    // or past the end, or -1 when the read failed (then Error() says why).
    virtual std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
    // Asked once the conversion has read the document: false when the input
    // changed meanwhile (then Error() says so), and the conversion fails.
    virtual bool Unchanged();
    // What failed, naming the input, the cause and what to do; "" while
    // nothing has.
    virtual std::string Error() const;
};

// Bytes held by the caller, which must outlive this object.
class PFSHOST_API BytesInput final : public Input {
public:
    explicit BytesInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override;
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// A regular file the caller has opened for reading, of size bytes as it
// found it (fstat), read with pread; owns fd and closes it.  name is the
// file as messages name it.  A file that shrinks, grows or is written to
// while it is read is an input error.
class PFSHOST_API DescriptorInput final : public Input {
public:
    DescriptorInput(int fd, std::uint64_t size, std::string name);
    ~DescriptorInput() override;
    std::uint64_t Size() const override;
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;
    bool Unchanged() override;
    std::string Error() const override;

private:
    struct File;
    std::unique_ptr<File> file_;
};

}  // namespace pfshost
