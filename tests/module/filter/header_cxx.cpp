// The public header on its own in a C++ translation unit, built with the
// strictest warnings; its entry point types must be those of the entry
// points it declares, or a host casting table entries back would call them
// through the wrong type.
#include "pfsfilter/pfsfilter.h"

#include <type_traits>

static_assert(sizeof(TabStopRec) == 12, "TabStopRec is 12 bytes");
static_assert(sizeof(FilterInfo) >= 45, "FilterInfo holds two words and 41 characters");

#define PFS_SAME_TYPE(Fn, entry) \
    static_assert(std::is_same_v<Fn, decltype(&entry)>, #Fn " is not the type of " #entry)
PFS_SAME_TYPE(VwGetRtnsFn, VwGetRtns);
PFS_SAME_TYPE(VwGetInfoFn, VwGetInfo);
PFS_SAME_TYPE(VwAllocProcFn, VwAllocProc);
PFS_SAME_TYPE(VwFreeProcFn, VwFreeProc);
PFS_SAME_TYPE(VwLocalUpFn, VwLocalUp);
PFS_SAME_TYPE(VwLocalDownFn, VwLocalDown);
PFS_SAME_TYPE(VwSetSoRtnFn, VwSetSoRtn);
PFS_SAME_TYPE(VwSetUserFn, VwSetUser);
PFS_SAME_TYPE(VwGetDataFn, VwGetData);
PFS_SAME_TYPE(VwSetDataFn, VwSetData);
PFS_SAME_TYPE(VwStreamOpenFn, VwStreamOpen);
PFS_SAME_TYPE(VwStreamSectionFn, VwStreamSection);
PFS_SAME_TYPE(VwStreamReadFn, VwStreamRead);
PFS_SAME_TYPE(VwStreamTellFn, VwStreamTell);
PFS_SAME_TYPE(VwStreamSeekFn, VwStreamSeek);
PFS_SAME_TYPE(VwStreamCloseFn, VwStreamClose);
PFS_SAME_TYPE(VwStreamReadRecordFn, VwStreamReadRecord);
PFS_SAME_TYPE(VwDoSpecialFn, VwDoSpecial);
PFS_SAME_TYPE(VwGetSectionDataFn, VwGetSectionData);
PFS_SAME_TYPE(VwSetSectionDataFn, VwSetSectionData);
PFS_SAME_TYPE(VwModuleEntryFn, VwModuleEntry);
#undef PFS_SAME_TYPE

extern "C" int32_t SpineHeaderHost(void);
extern "C" int32_t SpineHeaderHost(void) {
    VwGetRtnsFn getRtns = &VwGetRtns;
    SoPutBreakRtn onBreak = nullptr;
    return getRtns != nullptr && onBreak == nullptr ? VW_SAVEAREA_SIZE : 0;
}
