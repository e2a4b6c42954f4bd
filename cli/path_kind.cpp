/*
 * Asks the file system about a UTF-8 path; an error, such as a missing file, gives false.
 */
#include "path_kind.h"

#include <filesystem>
#include <system_error>

namespace pfsconv {

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    const std::u8string utf8(path.begin(), path.end());
    return std::filesystem::is_regular_file(std::filesystem::path(utf8), ec);
}

}  // namespace pfsconv
