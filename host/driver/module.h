// Loading the filter module and holding its routine table.  The host
// reaches the module only through the table and the callbacks: module.cpp
// loads it through the platform's loader (a shared module at run time, or
// in the WebAssembly build the module linked into the program).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pfsfilter/pfsfilter.h"
#include "pfshost/messages.h"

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
std::shared_ptr<const Module> LoadModule(const std::string& explicitPath, std::string& error,
                                         Advice advice = Advice::CommandLine);

// The module behind a routine table: fills the table from getRtns, checks
// that it holds every entry the host needs and that the module speaks this
// interface version.  path names the module.  Answers null and the reason
// otherwise.
std::shared_ptr<Module> ModuleFromRoutines(VwGetRtnsFn getRtns, const std::string& path, std::string& why);

}  // namespace pfshost
