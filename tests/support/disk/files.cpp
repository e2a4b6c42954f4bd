/*
 * Gives a test its own folder on disk and moves whole files in and out as raw bytes; the path
 * recorded at construction is what the destructor later unlocks and deletes.
 */
#include "support/disk/files.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pfstest {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
    std::string templ = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so it needs templ's own writable buffer, and made
    // points into it.
    const char* made = ::mkdtemp(templ.data());
    if (made == nullptr) {
        throw std::runtime_error("cannot make a folder " + templ + ": " + std::strerror(errno) +
                                 "; check that the temporary directory exists and is writable");
    }
    path_ = made;
    // mkdtemp creates the folder with mode 0700, which would shut other users out.
    fs::permissions(path_, fs::perms::all);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::all, ec);
    for (const auto& e : fs::recursive_directory_iterator(path_, ec)) {
        // The iterator enters a subfolder only when it advances, so restoring the owner's rights
        // here lets it descend.
        fs::permissions(e.path(), fs::perms::owner_all, ec);
    }
    fs::remove_all(path_, ec);
}

std::vector<std::string> TempDir::Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
    // directory_iterator yields entries in unspecified order.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pfstest
