/*
 * Brings the host to a known state before body text, sending pending header and footer lines
 * between the margins and attributes and the paragraph defaults.
 */
#include "text/readstart.h"

#include "text/attributes.h"
#include "text/hdrftr.h"

namespace pfs {

void SendMargins(ProcData* proc) {
    PutMargins(proc, proc->save.leftMargin * kColumn, proc->save.rightMargin * kColumn);
}

bool SendReadOpening(BufferedFile* file, ProcData* proc, OpeningOrder order) {
    if (order == OpeningOrder::kAttrsThenMargins) {
        SendAttrState(proc);
        SendMargins(proc);
    } else {
        SendMargins(proc);
        SendAttrState(proc);
    }
    // Relies on SendHdrFtrLine to clear these bits; unknown bits are masked out, since with them
    // alone it sends nothing and answers true, looping forever.
    while ((proc->save.hfPending & kHfKnownBits) != 0) {
        PutParaIndents(proc, 0, 0, 0);
        PutParaAlign(proc, SO_ALIGN_LEFT);
        if (!SendHdrFtrLine(file, proc)) return false;
    }
    // Sent again because the loop may not have run.
    PutParaIndents(proc, 0, 0, 0);
    PutParaAlign(proc, SO_ALIGN_LEFT);
    PutCharSize(proc, proc->save.charSize);
    PutParaSpacing(proc, kSingleLine);
    return true;
}

}  // namespace pfs
