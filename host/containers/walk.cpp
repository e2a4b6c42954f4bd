// WalkContainer: the outermost level, an image or archive file the caller
// names.  Its first bytes say which; the image's own file (or the files of
// a split image) is what TSK opens, read-only; an archive is read through
// the file's Input.  The digest is taken first, in pieces, over every
// segment in order.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/containers/container_libraries.h"
#include "host/containers/image_open.h"
#include "host/containers/walk_state.h"
#include "host/input/input_head.h"
#include "host/platform/digest.h"
#include "pfshost/messages.h"

namespace pfshost {
namespace {

std::string DigestOf(const std::vector<std::string>& segments) {
    Sha256 digest;
    std::vector<char> block(std::size_t{1} << 16);
    for (const std::string& segment : segments) {
        const int fd = ::open(segment.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return "";
        ssize_t got = 0;
        while ((got = ::read(fd, block.data(), block.size())) > 0) {
            digest.Update(std::string_view(block.data(), static_cast<std::size_t>(got)));
        }
        ::close(fd);
        if (got < 0) return "";
    }
    return digest.Hex();
}

std::vector<std::uint8_t> Head(Input& input) { return ReadHead(input, kSniffBytes); }

// The last 512 bytes, where a fixed VHD keeps its footer; none when the
// file is no longer than its head.
std::vector<std::uint8_t> Tail(Input& input) {
    std::vector<std::uint8_t> tail(512);
    if (input.Size() <= kSniffBytes || input.ReadAt(input.Size() - tail.size(), tail.data(), tail.size()) != 512) {
        return {};
    }
    return tail;
}

// An image of nothing but zeros has no signature: taken as an image, so
// that the walk says it is empty rather than no image at all.
bool ZeroSectors(const std::vector<std::uint8_t>& head, std::uint64_t size) {
    return size >= 512 && size % 512 == 0 && std::all_of(head.begin(), head.end(), [](std::uint8_t b) { return b == 0; });
}

WalkResult NotOpened(WalkState& state, const SourceOrigin& where, ContainerProblemKind kind, std::string message) {
    WalkResult result;
    result.message = message;
    Report(state, kind, where, std::move(message));
    result.problems = state.problems;
    return result;
}

}  // namespace

bool ContainersSupported() { return true; }

WalkResult WalkContainer(const std::string& path, const WalkOptions& options, ContainerVisitor& visitor) {
    WalkState state(options, visitor);
    SourceOrigin where;
    where.levels.push_back({path, "", "", -1, false});
    const std::string shown = InputName(path);
    const std::string missing = OpenContainerLibraries();
    if (!missing.empty()) {
        return NotOpened(state, where, ContainerProblemKind::Unsupported, "cannot read " + shown + ": " + missing);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = fd < 0 ? errno : EISDIR;
        if (fd >= 0) ::close(fd);
        return NotOpened(state, where, ContainerProblemKind::ReadError,
                         "cannot read " + shown + ": " + std::strerror(error) + "; name an image or archive file");
    }
    DescriptorInput input(fd, static_cast<std::uint64_t>(status.st_size), path);
    const std::vector<std::uint8_t> head = Head(input);
    ContainerKind kind = SniffContainer(head, input.Size());
    if (kind == ContainerKind::None && ZeroSectors(head, input.Size())) kind = ContainerKind::DiskImage;
    // Carving everything asked of a file that is none of these: a raw dump
    // of a medium whose start is lost, carved whole.
    const bool rawDump = kind == ContainerKind::None && options.carve == WalkOptions::Carve::All;
    if (rawDump) kind = ContainerKind::DiskImage;
    if (kind == ContainerKind::None) {
        return NotOpened(state, where, ContainerProblemKind::NotAContainer,
                         shown + " is no disk image or archive this build reads (raw, E01, VMDK, VHD images; zip, LHA,"
                                 " CAB, 7-Zip, RAR, tar, cpio, ISO 9660): convert it as a document, check the file, or, if it"
                                 " is a raw dump of a disk whose start is lost, carve it whole (pfsconv's"
                                 " --carve=all)");
    }
    const std::vector<std::string> segments =
        kind == ContainerKind::DiskImage && !rawDump ? ImageSegments(path) : std::vector<std::string>{path};
    if (options.digest) where.levels[0].sha256 = DigestOf(segments);
    WalkResult result;
    if (kind == ContainerKind::DiskImage) {
        const ImageType type = rawDump ? ImageType::Raw : ImageTypeOf(head, Tail(input));
        result.opened = WalkImageFiles(state, segments, type, where, result.message, !rawDump);
        if (!result.opened) Report(state, ContainerProblemKind::NotAContainer, where, result.message);
    } else {
        result.opened = WalkArchiveInput(state, input, where);
        if (!result.opened) result.message = state.lastProblem;
    }
    result.entries = state.entries;
    result.problems = state.problems;
    return result;
}

}  // namespace pfshost
