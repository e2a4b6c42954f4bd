// The public header on its own in a C++ translation unit, with the
// declarations a host would use.
#include "pfsfilter/pfsfilter.h"

static_assert(sizeof(TabStopRec) == 12, "TabStopRec is 12 bytes");
static_assert(sizeof(FilterInfo) >= 45, "FilterInfo holds two words and 41 characters");

extern "C" int32_t SpineHeaderHost(void);
extern "C" int32_t SpineHeaderHost(void) {
    VwGetRtnsFn getRtns = &VwGetRtns;
    SoPutBreakRtn onBreak = nullptr;
    return getRtns != nullptr && onBreak == nullptr ? VW_SAVEAREA_SIZE : 0;
}
