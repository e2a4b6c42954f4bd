// The buffered file reader: a 2048-byte window over the host's file object.
//
// Reads answer a 16-bit value: a byte 0..255, or kEndOfFile (0xFFFF) when
// the file has no more bytes.  Keep that value in 16 bits wherever the end
// of the file must be told from a byte 0xFF.
#pragma once

#include <cstdint>

#include "pfsfilter/pfsfilter.h"
#include "platform/memory.h"

namespace pfs {

inline constexpr std::uint16_t kEndOfFile = 0xFFFF;
inline constexpr std::uint32_t kWindowSize = 2048;
// The byte kept just after a full window (window[kWindowSize], set when
// the file is created; a host's read never reaches it): a run over a set
// of bytes without it stops there by itself.
inline constexpr std::uint8_t kWindowEndMark = 0x00;

}  // namespace pfs

// Lives in the global namespace: the public header declares it there.
struct BufferedFile {
    // Window bytes not yet handed out; negative only after reads past the end.
    std::int16_t unread;
    std::uint32_t winLen;    // valid bytes in window
    std::uint32_t winStart;  // file offset of window[0]
    std::uint8_t window[pfs::kWindowSize + 1];  // then kWindowEndMark
    std::uint8_t* cursor;    // next byte to hand out while unread > 0
    HostFile* host;          // not owned
    pfs::platform::MemHandle memHandle;  // the block that holds this record
};

namespace pfs {

// Allocates a BufferedFile over host; null when its memory cannot be had.
BufferedFile* CreateBufferedFile(HostFile* host);
// Releases file and answers the HostFile it was created over.
HostFile* FreeBufferedFile(BufferedFile* file);

// Refills the window when it is used up; answers its first byte or
// kEndOfFile.  Called by GetByte only.
std::uint16_t RefillBuffer(BufferedFile* file);

// The byte read: one comparison, one decrement and one load while the
// window lasts.
inline std::uint16_t GetByte(BufferedFile* file) {
    if (file->unread > 0) {
        --file->unread;
        return *file->cursor++;
    }
    return RefillBuffer(file);
}

// Pushes back the byte just read.  Never moves the window's bounds: the
// count of unread bytes stays within the window, and the cursor is derived
// from it whenever it points into the window.
inline void UngetByte(BufferedFile* file) {
    if (file->unread < 0 || static_cast<std::uint32_t>(file->unread) < file->winLen) {
        ++file->unread;
    }
    if (file->unread >= 0) {
        file->cursor = file->window + (file->winLen - static_cast<std::uint32_t>(file->unread));
    }
}

// Moves the read position to an absolute offset: false when the host's
// Seek failed (the window is then empty and winStart at the offset).
bool SeekBufferedFile(BufferedFile* file, std::uint32_t offset);

// The read position; never calls the host.
inline std::uint32_t TellBufferedFile(const BufferedFile* file) {
    return file->winStart + file->winLen -
           static_cast<std::uint32_t>(static_cast<std::int32_t>(file->unread));
}

// Reads and drops n bytes (nothing for n <= 0).
void SkipBytes(BufferedFile* file, std::int16_t n);
// Reads a little-endian 16-bit word.
std::uint16_t ReadWord(BufferedFile* file);

}  // namespace pfs
