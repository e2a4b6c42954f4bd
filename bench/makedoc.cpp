// Writes generated documents for whole-process measurements:
//
//   pfs_makedoc VARIANT SIZE FILE          one document with a body of about SIZE
//   pfs_makedoc --batch COUNT SIZE DIR     COUNT documents, the variants in turn
//   pfs_makedoc --list                     the variant names
//
// SIZE is a number of bytes with an optional K or M (1024-based).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "documents.h"

namespace {

using pfsbench::Variant;

// Sets size only on success. "64K" gives 65536 and "1.5M" gives 1572864; a fraction of a byte is
// dropped.
bool ParseSize(const char* text, std::size_t& size) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    // Written as !(value > 0.0) so that NaN, which strtod accepts as text, is refused along with
    // zero and negative numbers.
    if (end == text || errno != 0 || !(value > 0.0)) return false;
    double factor = 1.0;
    if (*end == 'K' || *end == 'k') {
        factor = 1024.0;
        ++end;
    } else if (*end == 'M' || *end == 'm') {
        factor = 1024.0 * 1024.0;
        ++end;
    }
    // Anything left after the one suffix letter is refused, so "64KB" fails. The limit applies to
    // the scaled value: 2048M is still accepted, 2049M and "inf" are not.
    if (*end != '\0' || value * factor > 2.0 * 1024 * 1024 * 1024) return false;
    size = static_cast<std::size_t>(value * factor);
    return true;
}

// Replaces an existing file. When writing fails the file is removed, so no cut-off document is
// left to be measured.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "pfs_makedoc: cannot create %s: %s; check that its folder exists and is writable\n",
                     path.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // errno is saved here because fclose may change it before the message is printed.
    const int flushErr = written ? 0 : errno;
    // fclose stands first so that it runs even after a short write. It also flushes the last
    // buffered bytes, so a full disk may show up only here.
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "pfs_makedoc: could not write all of %s: %s; check the free space\n",
                     path.c_str(), std::strerror(flushErr != 0 ? flushErr : errno));
        std::remove(path.c_str());
        return false;
    }
    return true;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: pfs_makedoc VARIANT SIZE FILE\n"
                 "       pfs_makedoc --batch COUNT SIZE DIR\n"
                 "       pfs_makedoc --list\n"
                 "SIZE is bytes with an optional K or M suffix, e.g. 64M.\n");
    return 2;
}

}  // namespace

// The forms are told apart by the argument count and the first word. The exit status is 2 for bad
// arguments and 1 for a file that could not be written.
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Variant& v : pfsbench::Variants()) std::printf("%.*s\n", static_cast<int>(v.name.size()), v.name.data());
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--batch") == 0) {
        char* end = nullptr;
        const long count = std::strtol(argv[2], &end, 10);
        std::size_t size = 0;
        // An empty COUNT parses as 0 and is refused by the lower bound; one too large for a long
        // is clamped by strtol and refused by the upper.
        if (*end != '\0' || count <= 0 || count > 10000000) {
            std::fprintf(stderr, "pfs_makedoc: COUNT %s is not a number from 1 to 10000000\n", argv[2]);
            return 2;
        }
        if (!ParseSize(argv[3], size)) {
            std::fprintf(stderr, "pfs_makedoc: SIZE %s is not a size such as 4K or 64M\n", argv[3]);
            return 2;
        }
        const std::vector<Variant>& all = pfsbench::Variants();
        for (long i = 0; i < count; ++i) {
            // With seven variants, documents 0 and 7 are both the first one.
            const Variant& v = all[static_cast<std::size_t>(i) % all.size()];
            char name[64];
            // Seven digits hold the highest index, 9999999, so the names sort in the order
            // written. The precision is needed because a string_view need not end in a null
            // character.
            std::snprintf(name, sizeof name, "/doc%07ld-%.*s.pfs", i, static_cast<int>(v.name.size()),
                          v.name.data());
            // All documents of a batch share one size, so each variant is built at most once and
            // its files are identical. The first failure ends the batch; files already written
            // stay.
            if (!WriteFile(argv[4] + std::string(name), pfsbench::CachedDocument(v, size))) return 1;
        }
        return 0;
    }
    if (argc != 4) return Usage();
    const Variant* v = pfsbench::FindVariant(argv[1]);
    if (v == nullptr) {
        std::fprintf(stderr, "pfs_makedoc: no variant named %s; pfs_makedoc --list names them\n", argv[1]);
        return 2;
    }
    std::size_t size = 0;
    if (!ParseSize(argv[2], size)) {
        std::fprintf(stderr, "pfs_makedoc: SIZE %s is not a size such as 4K or 64M\n", argv[2]);
        return 2;
    }
    return WriteFile(argv[3], pfsbench::BuildDocument(*v, size)) ? 0 : 1;
}
