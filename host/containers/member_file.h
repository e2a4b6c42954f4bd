// An archive member copied out into an unnamed temporary file (libarchive
// reads members in order, once; the conversion reads by position), read
// as an Input.  The file counts against the process's temporary limit.
#pragma once

#include <string>

#include "host/base/temp_file.h"
#include "pfshost/input.h"

namespace pfshost {

class MemberFile final : public Input {
public:
    explicit MemberFile(std::string name) : name_(std::move(name)) {}
    // Appends bytes; false (Why() says why) when the temporary file cannot
    // take them.
    bool Append(const void* data, std::size_t size);
    std::string Why() const { return file_.Why(); }

    std::uint64_t Size() const override { return file_.Size(); }
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;
    std::string Error() const override { return error_; }

private:
    TempFile file_;
    std::string name_;
    std::string error_;
};

}  // namespace pfshost
