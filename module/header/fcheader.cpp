#include "header/fcheader.h"

#include "header/tabtable.h"

namespace pfs {

namespace {

constexpr std::uint32_t kHdrFtrLengthAt[4] = {28, 110, 192, 274};
constexpr std::uint32_t kAlignmentAt = 356;
constexpr int kSignatureBlock = 12;      // bytes 9 to 20
constexpr int kVersionInBlock = 18 - 9;

constexpr int kBitmapRulerBytes = 31;    // columns 0 to 247
constexpr int kByteRulerBytes = 99;      // columns 0 to 98
// The table has 100 slots: 99 stops and the end marker.
constexpr int kMaxRulerStops = kTabSlots - 1;

std::uint8_t AlignmentFromLetter(std::uint16_t letter) {
    if (letter == 'C') return kStoredAlignCentre;
    if (letter == 'R') return kStoredAlignRight;
    return kStoredAlignLeft;
}

// "U" underlines, "B" is bold; any other letter (lower case included) adds
// nothing.
std::uint8_t AttributeFromLetter(std::uint16_t letter) {
    if (letter == 'U') return kAttrUnderline;
    if (letter == 'B') return kAttrBold;
    return 0;
}

// Appends an ordinary stop while the table has room; a bitmap ruler can
// mark more columns than that, and the stops past the 99th (the rightmost)
// are dropped.
void AppendStop(SaveArea& save, int column) {
    if (save.tabCount >= kMaxRulerStops) return;
    save.tabPos[save.tabCount] = static_cast<std::uint16_t>(column);
    save.tabKind[save.tabCount] = kTabOrdinary;
    ++save.tabCount;
}

void ReadRuler(BufferedFile* file, ProcData* proc, std::uint16_t version) {
    SaveArea& save = proc->save;
    save.tabCount = 0;
    if (version == '2' || version == '3') {
        // A bitmap, bit 0 of each byte first.  A byte read past the end of
        // the file has every bit set.
        for (int n = 0; n < kBitmapRulerBytes; ++n) {
            const std::uint16_t bits = GetByte(file);
            for (int b = 0; b < 8; ++b) {
                if (bits & (1u << b)) AppendStop(save, 8 * n + b);
            }
        }
    } else {
        // One byte per column; only its bit 0 counts.
        for (int column = 0; column < kByteRulerBytes; ++column) {
            if (GetByte(file) & 0x01) AppendStop(save, column);
        }
    }
    save.tabPos[save.tabCount] = kTabEndMarker;
}

}  // namespace

void ReadFirstChoiceHeader(BufferedFile* file, ProcData* proc) {
    SaveArea& save = proc->save;
    DocFacts& doc = proc->doc;

    // Recognition left the file at offset 0; the header is read from there.
    save.leftMargin = static_cast<std::int16_t>(static_cast<std::uint16_t>(ReadWord(file) - 1u));
    save.rightMargin = static_cast<std::int16_t>(static_cast<std::uint16_t>(ReadWord(file) - 1u));

    SkipBytes(file, 5);
    std::uint16_t block[kSignatureBlock];
    for (std::uint16_t& b : block) b = GetByte(file);
    const std::uint16_t version = block[kVersionInBlock];

    for (int n = 0; n < 4; ++n) {
        SeekBufferedFile(file, kHdrFtrLengthAt[n]);
        // A length read past the end of the file is -1 and raises nothing.
        const std::int16_t length = static_cast<std::int16_t>(GetByte(file));
        doc.hfTextLen[n] = length;
        if (length > 0) save.hfPending |= kHfLineBits[n];
    }

    // The alignment letters give the header first; the attribute letters
    // give the footer first.
    SeekBufferedFile(file, kAlignmentAt);
    doc.headerAlign = AlignmentFromLetter(GetByte(file));
    doc.footerAlign = AlignmentFromLetter(GetByte(file));
    SkipBytes(file, 1);
    doc.footerAttr = AttributeFromLetter(GetByte(file));
    doc.footerAttr |= AttributeFromLetter(GetByte(file));
    SkipBytes(file, 2);
    doc.headerAttr = AttributeFromLetter(GetByte(file));
    doc.headerAttr |= AttributeFromLetter(GetByte(file));
    SkipBytes(file, 1);

    ReadRuler(file, proc, version);
}

}  // namespace pfs
