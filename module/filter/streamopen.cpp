// Opening a stream and dispatching reads to the variant's body reader.
#include <cstddef>
#include <cstring>

#include "filter/procdata.h"
#include "filter/variants.h"
#include "header/recognize.h"
#include "header/tabtable.h"

namespace {

constexpr std::size_t kClearedSize = offsetof(ProcData, soRtn);
static_assert(kClearedSize >= sizeof(pfs::SaveArea) + sizeof(pfs::DocFacts));

void FillFilterInfo(FilterInfo* info, std::int16_t typeId) {
    info->infoWord1 = 120;
    info->infoWord2 = 1;
    const char* name = pfs::VariantForTypeId(typeId).typeName;
    std::memcpy(info->typeName, name, std::strlen(name) + 1);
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
    pfs::kVariants[proc->doc.variant].readHeader(file, proc);
    return 0;
}

int16_t VwStreamRead(BufferedFile* file, ProcData* proc) {
    pfs::SendTabTable(proc);
    if (proc->doc.docType != pfs::kDocNone) pfs::kVariants[proc->doc.variant].readBody(file, proc);
    return 0;
}

}  // extern "C"
