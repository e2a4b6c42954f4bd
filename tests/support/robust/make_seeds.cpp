// Writes the fuzz seed corpus: pfs_make_fuzz_seeds <fuzz/corpus>
// fills <dir>/module and <dir>/host with the seeds of seeds.cpp.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "seeds.h"

namespace {

// Creates the folder with its parents if needed, then replaces each file of the same name; other
// files already there stay, so a seed dropped from the list remains on disk. The first failed
// write ends the run and leaves the seeds before it in place.
bool WriteAll(const std::filesystem::path& dir, const std::vector<robust::Seed>& seeds) {
    std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "pfs_make_fuzz_seeds: cannot write %s\n", (dir / name).c_str());
            return false;
        }
    }
    std::printf("%zu seeds in %s\n", seeds.size(), dir.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pfs_make_fuzz_seeds <corpus folder, e.g. fuzz/corpus>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // The && skips the host folder when the module folder fails, and either failure makes the exit
    // code 1.
    const bool ok = WriteAll(root / "module", robust::ModuleSeeds()) &&
                    WriteAll(root / "host", robust::HostSeeds());
    return ok ? 0 : 1;
}
