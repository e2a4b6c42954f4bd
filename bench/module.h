// The filter module loaded the way a host loads it: dlopen, then every
// entry point taken from the routine table that VwGetRtns fills.
#pragma once

#include <string>

#include "pfsfilter/pfsfilter.h"

namespace pfsbench {

struct Module {
    VwStreamOpenFn streamOpen = nullptr;
    VwStreamSectionFn streamSection = nullptr;
    VwStreamReadFn streamRead = nullptr;
    VwLocalUpFn localUp = nullptr;
    VwLocalDownFn localDown = nullptr;
    VwAllocProcFn allocProc = nullptr;
    VwFreeProcFn freeProc = nullptr;
    VwSetUserFn setUser = nullptr;
    VwSetSoRtnFn setSoRtn = nullptr;
    std::string path;
};

// Loads the module named by the environment variable PFSFILTER_MODULE, or
// else the one this build made.  Answers false with a message in error.
bool LoadModule(Module& module, std::string& error);

}  // namespace pfsbench
