/*
 * Lets libarchive pull an archive's bytes out of an Input through callbacks. The read, seek and
 * skip callbacks share one ArchiveSource, whose position says where the next read starts. Seeking
 * and skipping only move that position; the Input's bytes are fetched when a block is read.
 */
#include "host/containers/archive_source.h"

#include <cstdio>

namespace pfshost {
namespace {

la_ssize_t ReadBlock(struct archive* archive, void* data, const void** buffer) {
    auto& source = *static_cast<ArchiveSource*>(data);
    // The block is reused by each read, so the pointer handed to libarchive holds good only until
    // the next one. A result of 0 tells libarchive that the input has ended.
    const std::int64_t got = source.input.ReadAt(source.position, source.block.data(), source.block.size());
    if (got < 0) {
        Archive().archive_set_error(archive, EIO, "%s", source.input.Error().c_str());
        return -1;
    }
    source.position += static_cast<std::uint64_t>(got);
    *buffer = source.block.data();
    return static_cast<la_ssize_t>(got);
}

la_int64_t SeekTo(struct archive*, void* data, la_int64_t offset, int whence) {
    auto& source = *static_cast<ArchiveSource*>(data);
    const auto size = static_cast<la_int64_t>(source.input.Size());
    la_int64_t target = offset;
    if (whence == SEEK_CUR) target += static_cast<la_int64_t>(source.position);
    else if (whence == SEEK_END) target += size;
    // A target before the start is refused with position unchanged. From the end of a 1000-byte
    // input, an offset of -22 gives 978.
    if (target < 0) return ARCHIVE_FATAL;
    source.position = static_cast<std::uint64_t>(target);
    return target;
}

la_int64_t SkipOver(struct archive*, void* data, la_int64_t request) {
    auto& source = *static_cast<ArchiveSource*>(data);
    const std::uint64_t size = source.input.Size();
    // A seek may have left position past the end; without this test the unsigned subtraction would
    // wrap. At 900 of 1000 bytes, a request for 200 skips 100, and the count returned tells
    // libarchive how far it got.
    const std::uint64_t left = source.position < size ? size - source.position : 0;
    const std::uint64_t skip = request > 0 ? std::min<std::uint64_t>(static_cast<std::uint64_t>(request), left) : 0;
    source.position += skip;
    return static_cast<la_int64_t>(skip);
}

}  // namespace

// The callbacks must be in place before the open, which already reads through them to detect the
// format. Only source's address is stored, so source and its Input must outlive the reading of
// archive.
int OpenArchiveSource(struct archive* archive, ArchiveSource& source) {
    Archive().archive_read_set_read_callback(archive, ReadBlock);
    Archive().archive_read_set_seek_callback(archive, SeekTo);
    Archive().archive_read_set_skip_callback(archive, SkipOver);
    Archive().archive_read_set_callback_data(archive, &source);
    return Archive().archive_read_open1(archive);
}

}  // namespace pfshost
