// Files for tests that convert on disk: a fresh folder removed afterwards,
// and whole files written and read back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/docbuilder.h"

namespace pfstest {

// A fresh folder below the temporary directory (named prefix-XXXXXX),
// reachable by an unprivileged user too; removed with all it holds, even
// where a test took the permissions away.
class TempDir {
public:
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }
    // The names it holds, sorted.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
// The whole file; "" when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

}  // namespace pfstest
