#include "header/writeheader.h"

#include "header/recognize.h"
#include "header/tabtable.h"

namespace pfs {

namespace {

constexpr std::uint32_t kMarginsAt = 10;
constexpr std::uint32_t kHdrFtrLengthAt[4] = {328, 402, 484, 558};
constexpr std::uint32_t kAlignmentAt = 822;
constexpr std::uint32_t kAttributesAt = 828;

constexpr std::uint16_t kOrdinaryTabSlot = 15;
constexpr std::uint16_t kDecimalTabSlot = 16;

// Type 5 stores no margins; its text is laid out between these columns.
constexpr std::int16_t kType5LeftMargin = 9;
constexpr std::int16_t kType5RightMargin = 69;

// Only the low byte of an alignment word counts: 0 centre, 2 right,
// anything else left.
std::uint8_t AlignmentFromWord(std::uint16_t word) {
    const std::uint8_t low = static_cast<std::uint8_t>(word & 0xFF);
    if (low == 0) return kStoredAlignCentre;
    if (low == 2) return kStoredAlignRight;
    return kStoredAlignLeft;
}

// A stored margin is the column plus one; a stored 0 gives -1.
std::int16_t MarginFromWord(std::uint16_t word) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(word - 1u));
}

void ReadTabSlots(BufferedFile* file, ProcData* proc) {
    ReadWord(file);  // the word at 14 carries nothing we use

    std::uint16_t kinds[kMaxHeaderTabs];
    for (std::uint16_t& kind : kinds) {
        kind = GetByte(file);  // kept in 16 bits: a kind read past the end is no tab
        SkipBytes(file, 1);
    }
    std::uint16_t ordinary[kMaxHeaderTabs];
    std::uint16_t decimal[kMaxHeaderTabs];
    std::int16_t ordinaryCount = 0;
    std::int16_t decimalCount = 0;
    for (int slot = 0; slot < kMaxHeaderTabs; ++slot) {
        const std::uint16_t column = ReadWord(file);
        if (kinds[slot] == kOrdinaryTabSlot) {
            ordinary[ordinaryCount++] = column;
        } else if (kinds[slot] == kDecimalTabSlot) {
            decimal[decimalCount++] = column;
        }
    }
    BuildTabTable(ordinaryCount, decimalCount, ordinary, decimal, proc);
}

}  // namespace

void ReadWriteHeader(BufferedFile* file, ProcData* proc) {
    const std::uint8_t type = proc->doc.docType;
    if (type < kDocWriteA || type > kDocProWrite2) return;

    proc->doc.headerAttr = 0;
    proc->doc.footerAttr = 0;

    if (type == kDocProWrite2) {
        proc->save.leftMargin = kType5LeftMargin;
        proc->save.rightMargin = kType5RightMargin;
    } else {
        SeekBufferedFile(file, kMarginsAt);
        proc->save.leftMargin = MarginFromWord(ReadWord(file));
        proc->save.rightMargin = MarginFromWord(ReadWord(file));
        ReadTabSlots(file, proc);
    }

    for (int n = 0; n < 4; ++n) {
        SeekBufferedFile(file, kHdrFtrLengthAt[n]);
        // A length read past the end of the file is -1 and raises nothing.
        const std::int16_t length = static_cast<std::int16_t>(GetByte(file));
        proc->doc.hfTextLen[n] = length;
        if (length > 0) proc->save.hfPending |= kHfLineBits[n];
    }

    if (type == kDocWriteA) {
        // Type 1 stores no alignment: its header and footer lines are centred.
        proc->doc.headerAlign = kStoredAlignCentre;
        proc->doc.footerAlign = kStoredAlignCentre;
        return;
    }

    SeekBufferedFile(file, kAlignmentAt);
    proc->doc.headerAlign = AlignmentFromWord(ReadWord(file));
    proc->doc.footerAlign = AlignmentFromWord(ReadWord(file));

    if (type == kDocWriteB || type == kDocIbm) return;

    SeekBufferedFile(file, kAttributesAt);
    proc->doc.headerAttr = static_cast<std::uint8_t>(GetByte(file) & 0xFF);
    SkipBytes(file, 1);
    proc->doc.footerAttr = static_cast<std::uint8_t>(GetByte(file) & 0xFF);
}

}  // namespace pfs
