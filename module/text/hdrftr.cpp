// Header and footer lines: sent before the body as a header block and a
// footer block, one line per call, so that a host that stops at the end of
// any line (or restores a save area taken there) resumes exactly there.
#include "text/hdrftr.h"

#include "text/attributes.h"

namespace pfs {
namespace {

struct HfAttrCode {
    std::uint8_t bit;
    std::uint16_t code;
};
constexpr HfAttrCode kHfAttrOrder[3] = {
    {kAttrBold, SO_ATTR_BOLD}, {kAttrUnderline, SO_ATTR_UNDERLINE}, {kAttrItalic, SO_ATTR_ITALIC}};

void HdrFtrAttrs(ProcData* proc, std::uint16_t state) {
    const std::uint8_t attr = proc->save.hfAttr;
    for (const HfAttrCode& a : kHfAttrOrder) {
        if (attr & a.bit) PutCharAttr(proc, a.code, state);
    }
}

void SendAlignment(ProcData* proc, std::uint8_t align) {
    if (align == kStoredAlignCentre) {
        PutParaAlign(proc, SO_ALIGN_CENTRE);
    } else if (align == kStoredAlignRight) {
        PutParaAlign(proc, SO_ALIGN_RIGHT);
    }
    // Anything else is left: the left alignment set before the line stands.
}

// The block ends after its last line.  A stop at that line's break leaves
// the close for the next call.  The close-pending bit is raised before the
// break is sent, so that a host that takes its snapshot inside the break
// gets a save area that still closes the block; it is dropped again when
// the host lets the conversion go on.
// Answers false when the host asked to stop.
bool EndBlock(ProcData* proc) {
    SaveArea& save = proc->save;
    save.hfPending = static_cast<std::uint16_t>(save.hfPending | kHfClosePending);
    if (PutBreak(proc, SO_BREAK_PARAGRAPH)) return false;
    save.hfPending = static_cast<std::uint16_t>(save.hfPending & ~kHfClosePending);
    HdrFtrAttrsOff(proc);
    PutBreak(proc, SO_BREAK_HDRFTR_END);
    return true;
}

}  // namespace

void HdrFtrAttrsOff(ProcData* proc) { HdrFtrAttrs(proc, SO_ATTR_OFF); }

bool SendHdrFtrLine(BufferedFile* file, ProcData* proc) {
    SaveArea& save = proc->save;
    save.hfPending = static_cast<std::uint16_t>(save.hfPending & kHfKnownBits);
    if (save.hfPending == 0) return true;

    const std::uint32_t bodyPos = TellBufferedFile(file);

    if (save.hfPending & kHfClosePending) {
        HdrFtrAttrsOff(proc);
        save.hfPending = static_cast<std::uint16_t>(save.hfPending & ~kHfClosePending);
        PutBreak(proc, SO_BREAK_HDRFTR_END);
        return true;
    }

    int line = kFooter2;
    for (int i = kHeader1; i < kFooter2; ++i) {
        if (save.hfPending & kHfLineBits[i]) {
            line = i;
            break;
        }
    }
    const bool header = line == kHeader1 || line == kHeader2;
    const bool firstLine = line == kHeader1 || line == kFooter1;
    save.hfAttr = header ? proc->doc.headerAttr : proc->doc.footerAttr;

    if (firstLine) {
        save.hfOpen = 1;
        PutBreak(proc, SO_BREAK_HDRFTR_BEGIN);
        PutHdrFtrKind(proc, header ? SO_HDRFTR_HEADER : SO_HDRFTR_FOOTER);
    } else if (save.hfOpen == 0) {
        // The block's first line did not come before this one.
        PutBreak(proc, SO_BREAK_HDRFTR_BEGIN);
        PutHdrFtrKind(proc, header ? SO_HDRFTR_HEADER : SO_HDRFTR_FOOTER);
    }

    SeekBufferedFile(file, proc->doc.hfTextPos[line]);
    HdrFtrAttrs(proc, SO_ATTR_ON);
    SendAlignment(proc, header ? proc->doc.headerAlign : proc->doc.footerAlign);
    // The text goes out byte for byte, uninterpreted.  A text that runs past
    // the end of a damaged file sends nothing for the missing bytes.
    const std::int16_t length = proc->doc.hfTextLen[line];
    for (std::int16_t i = 0; i < length; ++i) {
        const std::uint16_t v = GetByte(file);
        if (v == kEndOfFile) break;
        PutChar(proc, v);
    }

    // Back to the body before the line's break, so that a host asking for
    // the position at that break gets the body position.
    SeekBufferedFile(file, bodyPos);
    save.savedPos = bodyPos;

    // The line's bit is cleared before its break: a line sent is never sent
    // again, whatever the host answers.
    save.hfPending = static_cast<std::uint16_t>(save.hfPending & ~kHfLineBits[line]);
    if (firstLine) {
        const std::uint16_t secondBit = kHfLineBits[line + 1];
        if (save.hfPending & secondBit) {
            return !PutBreak(proc, SO_BREAK_PARAGRAPH);
        }
    }
    save.hfOpen = 0;
    return EndBlock(proc);
}

}  // namespace pfs
