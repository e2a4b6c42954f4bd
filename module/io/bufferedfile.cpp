#include "io/bufferedfile.h"

#include <cstring>
#include <limits>

namespace pfs {

BufferedFile* CreateBufferedFile(HostFile* host) {
    platform::MemHandle handle = platform::GlobalAlloc(sizeof(BufferedFile));
    if (handle == nullptr) return nullptr;
    auto* file = static_cast<BufferedFile*>(platform::GlobalLock(handle));
    file->memHandle = handle;
    file->unread = 0;
    file->winLen = 0;
    file->winStart = 0;
    file->cursor = file->window;
    file->window[kWindowSize] = kWindowEndMark;
    file->host = host;
    return file;
}

HostFile* FreeBufferedFile(BufferedFile* file) {
    HostFile* host = file->host;
    platform::MemHandle handle = file->memHandle;
    platform::GlobalUnlock(handle);
    platform::GlobalFree(handle);
    return host;
}

std::uint16_t RefillBuffer(BufferedFile* file) {
    // GetByte lowers the count before it refills.  Reads past the end keep
    // lowering it, but it stops at its lowest value rather than wrapping to
    // a positive count that would hand out bytes from outside the window.
    if (file->unread > std::numeric_limits<std::int16_t>::min()) --file->unread;

    file->winStart += file->winLen;
    HostFile* host = file->host;
    // A Tell that stores nothing leaves a position unlike winStart, so the
    // host is then told where to read rather than trusted to stand there.
    std::uint32_t position = ~file->winStart;
    host->Tell(host, &position);
    std::uint32_t got = 0;
    if (position != file->winStart && host->Seek(host, 0, file->winStart) != 0) {
        // The host stands somewhere else: what it would read there does not
        // belong at winStart.  Treated as the end of the file; the next read
        // asks the host again.
        got = 0;
    } else if (host->Read(host, file->window, kWindowSize, &got) != 0) {
        got = 0;
    }
    // A host that claims more than it was asked for gets no say beyond the
    // window.
    file->winLen = got > kWindowSize ? kWindowSize : got;
    if (file->winLen == 0) return kEndOfFile;

    file->unread = static_cast<std::int16_t>(file->winLen - 1);
    file->cursor = file->window + 1;
    return file->window[0];
}

bool SeekBufferedFile(BufferedFile* file, std::uint32_t offset) {
    if (offset >= file->winStart && offset - file->winStart < file->winLen) {
        const std::uint32_t into = offset - file->winStart;
        file->unread = static_cast<std::int16_t>(file->winLen - into);
        file->cursor = file->window + into;
        return true;
    }
    file->unread = 0;
    file->winLen = 0;
    file->cursor = file->window;
    HostFile* host = file->host;
    const std::int32_t answer = host->Seek(host, 0, offset);
    file->winStart = offset;
    return answer == 0;
}

void SkipBytes(BufferedFile* file, std::int16_t n) {
    for (std::int16_t i = 0; i < n; ++i) GetByte(file);
}

std::uint16_t ReadWord(BufferedFile* file) {
    const std::uint16_t low = GetByte(file);
    const std::uint16_t high = GetByte(file);
    return static_cast<std::uint16_t>(low + 256u * high);
}

}  // namespace pfs
