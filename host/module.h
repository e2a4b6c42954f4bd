// Loading the filter module at run time and holding its routine table.
// The host reaches the module only through the table and the callbacks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pfsfilter/pfsfilter.h"

namespace pfshost {

struct Module {
    std::string path;   // the file that was loaded
    void* handle = nullptr;
    VwStreamOpenFn streamOpen = nullptr;
    VwStreamSectionFn streamSection = nullptr;
    VwStreamReadFn streamRead = nullptr;
    VwStreamTellFn streamTell = nullptr;
    VwStreamSeekFn streamSeek = nullptr;
    VwGetInfoFn getInfo = nullptr;
    VwGetDataFn getData = nullptr;
    VwSetDataFn setData = nullptr;
    VwLocalUpFn localUp = nullptr;
    VwLocalDownFn localDown = nullptr;
    VwAllocProcFn allocProc = nullptr;
    VwFreeProcFn freeProc = nullptr;
    VwSetUserFn setUser = nullptr;
    VwSetSoRtnFn setSoRtn = nullptr;
    VwStreamCloseFn streamClose = nullptr;
    std::uint32_t interfaceVersion = 0;
};

// The places the module is looked for when no path is given, in order:
// beside the program in the build tree (bin/../lib) and in the installed
// layout (bin/../lib/pfsfilter), then the installed library folder.
std::vector<std::string> ModuleCandidates();

// Loads the module (once per process and path; later calls answer the same
// module).  explicitPath "" means: $PFSFILTER_MODULE when set, else the
// candidates above.  On failure answers null and a message naming every
// place looked at, why each failed, and what to do.
std::shared_ptr<const Module> LoadModule(const std::string& explicitPath, std::string& error);

}  // namespace pfshost
