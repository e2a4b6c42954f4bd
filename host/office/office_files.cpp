/*
 * Small file helpers that turn stream and filesystem errors into a return value, except that a
 * folder's removal ignores them.
 */
#include "host/office/office_files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace pfshost {

void RemoveFolder(const std::string& path) {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    // Closing before this test lets a failed final flush count as a failed write.
    return static_cast<bool>(f);
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

std::uint64_t FileSize(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // A missing file and an empty one both give 0, so a caller's test against 0 rejects either.
    return error ? 0 : static_cast<std::uint64_t>(size);
}

bool CopyFile(const std::string& path, std::ostream& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::vector<char> piece(std::size_t{1} << 16);
    while (f && out) {
        f.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        // The last read is usually short, so gcount is what counts: 70000 bytes go out as 65536,
        // then 4464.
        out.write(piece.data(), f.gcount());
    }
    return !f.bad();
}

}  // namespace pfshost
