// The floor of a conversion's output: only writing as many bytes as it
// writes, from memory, as pfsconv puts a file in place (a temporary file
// beside the output, renamed onto it when complete), in pieces of PIECE
// bytes (default one megabyte, the trace writer's).  Nothing is read but
// the first piece of SAMPLE, repeated, so that the bytes look like the
// output's.
//
//   pfs_write_floor SIZE OUTPUT [SAMPLE [PIECE]]
//
// OUTPUT may be a device (/dev/null), which is written through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kDefaultPiece = std::size_t{1} << 20;

int Fail(const std::string& what) {
    std::fprintf(stderr, "pfs_write_floor: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

std::vector<char> Piece(const char* sample, std::size_t size) {
    std::vector<char> piece(size, 'x');
    if (sample == nullptr) return piece;
    const int fd = ::open(sample, O_RDONLY);
    if (fd < 0) return piece;
    const ssize_t got = ::read(fd, piece.data(), piece.size());
    ::close(fd);
    if (got <= 0) return std::vector<char>(size, 'x');
    const auto held = static_cast<std::size_t>(got);
    for (std::size_t at = held; at < piece.size(); ++at) piece[at] = piece[at % held];
    return piece;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pfs_write_floor SIZE OUTPUT [SAMPLE [PIECE]]\n");
        return 2;
    }
    const std::uint64_t size = std::strtoull(argv[1], nullptr, 10);
    const std::string output = argv[2];
    const std::size_t pieceSize = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : kDefaultPiece;
    if (pieceSize == 0) {
        std::fprintf(stderr, "pfs_write_floor: PIECE must be at least one byte\n");
        return 2;
    }
    const std::vector<char> piece = Piece(argc > 3 ? argv[3] : nullptr, pieceSize);
    struct stat st {};
    const bool device = ::stat(output.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    const std::string temp = device ? output : output + ".floor-tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(temp);
    for (std::uint64_t left = size; left > 0;) {
        const std::size_t n = left < piece.size() ? static_cast<std::size_t>(left) : piece.size();
        const ssize_t put = ::write(fd, piece.data(), n);
        if (put <= 0) return Fail(temp);
        left -= static_cast<std::uint64_t>(put);
    }
    if (::close(fd) != 0) return Fail(temp);
    if (!device && std::rename(temp.c_str(), output.c_str()) != 0) return Fail(output);
    return 0;
}
