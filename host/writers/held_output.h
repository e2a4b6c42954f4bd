// Output held back until what goes before it is known (an HTML page's body,
// written after its head, which says what only the whole reading tells):
// its first bytes in memory and the rest in an unnamed temporary file, so
// that memory stays bounded whatever the document's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "host/base/temp_file.h"
#include "host/base/thresholds.h"

namespace pfshost {

// What HeldOutput keeps in memory before its temporary file.
inline constexpr std::size_t kHeldInMemory = Threshold(std::size_t{2} << 20, 256);

class HeldOutput {
public:
    // Adds bytes after those held.  False when the temporary file cannot
    // take them (past the temporary files' limit, or the folder full): then
    // everything held is dropped, its room given back, and nothing more is
    // held; the writer gets the output another way.
    bool Write(std::string_view bytes);
    // Writes everything held to out, in order; holds nothing after.
    // Throws std::runtime_error, saying why and what to do, when the
    // temporary file cannot be read back.
    void CopyTo(std::ostream& out);
    // The same, handing everything held to write in order, in pieces.
    void CopyTo(const std::function<void(std::string_view)>& write);
    // Drops everything held, giving its room back; holds nothing more.
    void Drop();

private:

    std::string memory_;              // the first bytes
    std::optional<TempFile> file_;    // the bytes past kHeldInMemory
    std::uint64_t held_ = 0;          // of file_
    bool dropped_ = false;
};

}  // namespace pfshost
