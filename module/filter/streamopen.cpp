// Opening a stream and dispatching reads to the variant's body reader.
#include <cstddef>
#include <cstring>

#include "filter/filetypes.h"
#include "filter/procdata.h"
#include "header/fcheader.h"
#include "header/recognize.h"
#include "header/tabtable.h"
#include "header/writeheader.h"
#include "text/fc2text.h"
#include "text/fc3text.h"
#include "text/formatrecord.h"
#include "text/types45text.h"
#include "text/writetext.h"

namespace {

constexpr std::uint32_t kFirstChoiceTextStart = 512;
constexpr std::uint32_t kWriteTextRegion = 1024;
constexpr std::uint16_t kTextRegionMark = 0x0C;
constexpr std::uint32_t kFirstChoiceHfText[4] = {29, 111, 193, 275};
constexpr std::uint32_t kWriteHfText[4] = {329, 403, 485, 559};
constexpr std::size_t kClearedSize = offsetof(ProcData, soRtn);
static_assert(kClearedSize >= sizeof(pfs::SaveArea) + sizeof(pfs::DocFacts));

void FillFilterInfo(FilterInfo* info, std::int16_t typeId) {
    info->infoWord1 = 120;
    info->infoWord2 = 1;
    const char* name = pfs::FileTypeForId(typeId).typeName;
    std::memcpy(info->typeName, name, std::strlen(name) + 1);
}

// Write-family text: skip to the first 0x0C of the text region, then over
// the format records that stand right after it.
void FindWriteText(BufferedFile* file, ProcData* proc) {
    pfs::SeekBufferedFile(file, kWriteTextRegion);
    // Kept in 16 bits: a byte 0xFF in the text region does not end the
    // search, only the end of the file does.
    std::uint16_t byte;
    do {
        byte = pfs::GetByte(file);
    } while (byte != kTextRegionMark && byte != pfs::kEndOfFile);
    byte = pfs::GetByte(file);
    while (byte == pfs::kFormatRecord) {
        pfs::ReadFormatRecord(file, proc);
        byte = pfs::GetByte(file);
    }
    if (byte != pfs::kEndOfFile) pfs::UngetByte(file);
}

}  // namespace

extern "C" {

int16_t VwStreamOpen(BufferedFile* file, int16_t typeId, void*, FilterInfo* info, ProcData* proc) {
    // Everything before the callback table starts afresh; the callbacks and
    // the user words stay as the host installed them.
    std::memset(static_cast<void*>(proc), 0, kClearedSize);
    if (info != nullptr) FillFilterInfo(info, typeId);
    proc->save.skipFirstCr = 1;
    proc->save.charSize = SO_CHAR_SIZE_DEFAULT;

    if (!pfs::RecognizeFormat(file, proc)) return -1;

    const bool firstChoice = proc->doc.docType == pfs::kDocFirstChoice;
    if (firstChoice) {
        pfs::ReadFirstChoiceHeader(file, proc);
        pfs::SeekBufferedFile(file, kFirstChoiceTextStart);
        proc->save.savedPos = kFirstChoiceTextStart;
        proc->save.skipFirstCr = 0;
    } else {
        pfs::ReadWriteHeader(file, proc);
    }
    std::memcpy(proc->doc.hfTextPos, firstChoice ? kFirstChoiceHfText : kWriteHfText,
                sizeof proc->doc.hfTextPos);
    if (!firstChoice) FindWriteText(file, proc);
    return 0;
}

int16_t VwStreamRead(BufferedFile* file, ProcData* proc) {
    pfs::SendTabTable(proc);
    switch (proc->doc.docType) {
        case pfs::kDocWriteA:
        case pfs::kDocWriteB:
        case pfs::kDocIbm: pfs::ReadWriteText(file, proc); break;
        case pfs::kDocProWrite1:
        case pfs::kDocProWrite2: pfs::ReadTypes4And5Text(file, proc); break;
        case pfs::kDocFirstChoice:
            if (proc->doc.fcVersion == 3) {
                pfs::ReadFirstChoice3Text(file, proc);
            } else {
                pfs::ReadFirstChoice2Text(file, proc);
            }
            break;
        default: break;
    }
    return 0;
}

}  // extern "C"
