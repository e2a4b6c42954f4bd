#include "filter/textstart.h"

#include <cstring>

#include "header/fcheader.h"
#include "header/writeheader.h"
#include "text/formatrecord.h"

namespace pfs {
namespace {

constexpr std::uint32_t kFirstChoiceTextStart = 512;
constexpr std::uint32_t kWriteTextRegion = 1024;
constexpr std::uint16_t kTextRegionMark = 0x0C;
constexpr std::uint32_t kFirstChoiceHfText[4] = {29, 111, 193, 275};
constexpr std::uint32_t kWriteHfText[4] = {329, 403, 485, 559};

// Write-family text: skip to the first 0x0C of the text region, then over
// the format records that stand right after it.
void FindWriteText(BufferedFile* file, ProcData* proc) {
    SeekBufferedFile(file, kWriteTextRegion);
    // Kept in 16 bits: a byte 0xFF in the text region does not end the
    // search, only the end of the file does.
    std::uint16_t byte;
    do {
        byte = GetByte(file);
    } while (byte != kTextRegionMark && byte != kEndOfFile);
    byte = GetByte(file);
    while (byte == kFormatRecord) {
        ReadFormatRecord(file, proc);
        byte = GetByte(file);
    }
    if (byte != kEndOfFile) UngetByte(file);
}

}  // namespace

void OpenWriteText(BufferedFile* file, ProcData* proc) {
    ReadWriteHeader(file, proc);
    std::memcpy(proc->doc.hfTextPos, kWriteHfText, sizeof proc->doc.hfTextPos);
    FindWriteText(file, proc);
}

void OpenFirstChoiceText(BufferedFile* file, ProcData* proc) {
    ReadFirstChoiceHeader(file, proc);
    SeekBufferedFile(file, kFirstChoiceTextStart);
    proc->save.savedPos = kFirstChoiceTextStart;
    proc->save.skipFirstCr = 0;
    std::memcpy(proc->doc.hfTextPos, kFirstChoiceHfText, sizeof proc->doc.hfTextPos);
}

}  // namespace pfs
