#include "text/formatrecord.h"

namespace pfs {

namespace {

constexpr std::uint16_t kMarginRecord = 1;

// Passes over the rest of a record.  A record that announces more bytes than
// the file holds ends with the file: every further read would only ask the
// host again for the same end of file.
void SkipRecordBytes(BufferedFile* file, std::int16_t count) {
    for (std::int16_t i = 0; i < count; ++i) {
        if (GetByte(file) == kEndOfFile) return;
    }
}

}  // namespace

void ReadFormatRecord(BufferedFile* file, ProcData* proc) {
    // The length counts the whole record, introducer and type byte included.
    // A length read past the end of the file is -1 and skips nothing.
    const std::int16_t length = static_cast<std::int16_t>(GetByte(file));
    const std::uint16_t type = GetByte(file);
    std::int16_t consumed = 3;
    if (type == kMarginRecord) {
        proc->save.leftMargin = static_cast<std::int16_t>(static_cast<std::uint16_t>(GetByte(file) - 1u));
        proc->save.rightMargin = static_cast<std::int16_t>(static_cast<std::uint16_t>(GetByte(file) - 1u));
        consumed = 5;
    }
    if (length > consumed) SkipRecordBytes(file, static_cast<std::int16_t>(length - consumed));
}

}  // namespace pfs
