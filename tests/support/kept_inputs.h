// The inputs kept in a folder of fuzz/ (seeds, or inputs that once
// failed), in order of name, for the tests that replay them; the folder's
// README is no input.
#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>

namespace pfstest {

inline std::vector<std::filesystem::path> KeptInputs(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(dir)) return files;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir)) {
        if (e.is_regular_file() && e.path().extension() != ".md") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace pfstest
