/*
 * Loads the filter module at run time and turns its untyped routine table into typed function
 * pointers. The path is settled first, then the library is opened, its one looked-up symbol fills
 * the table, and the entries are cast and checked for null. A failure at any step stops there with
 * a message that names the path, and the module must then not be used, since some members may
 * still be empty.
 */
#include "module.h"

#include <dlfcn.h>

#include <cstdlib>

namespace pfsbench {

namespace {

// The cast is unchecked, so index and Fn must belong together. An empty entry stays null, which
// the test at the end of LoadModule depends on.
template <typename Fn>
Fn Entry(const VwRoutine* table, int index) {
    return reinterpret_cast<Fn>(table[index]);
}

}  // namespace

bool LoadModule(Module& module, std::string& error) {
    const char* fromEnv = std::getenv("PFSFILTER_MODULE");
    // A variable that is set but empty counts as unset.
    module.path = fromEnv != nullptr && *fromEnv != '\0' ? fromEnv : PFS_BENCH_DEFAULT_MODULE;
    // RTLD_NOW resolves the module's functions at once, so a missing one fails here and not in the
    // middle of a timed run.
    void* handle = dlopen(module.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = "cannot load the filter module " + module.path + ": " + (why ? why : "unknown error") +
                "; build it first (cmake --build <build dir>) or set PFSFILTER_MODULE to its path";
        return false;
    }
    // The handle stays open for the life of the process: the benchmarks use
    // the module until exit.
    auto getRtns = reinterpret_cast<VwGetRtnsFn>(dlsym(handle, "VwGetRtns"));
    if (getRtns == nullptr) {
        error = module.path + " does not export VwGetRtns; it is not a pfsfilter module";
        return false;
    }
    // Zeroed first, so that an entry the module does not fill reads as null and not as a stray
    // address.
    VwRoutine table[VW_RTN_FULL_COUNT] = {};
    getRtns(table, VW_RTN_FULL_COUNT);
    module.streamOpen = Entry<VwStreamOpenFn>(table, VW_RTN_STREAMOPEN);
    module.streamSection = Entry<VwStreamSectionFn>(table, VW_RTN_STREAMSECTION);
    module.streamRead = Entry<VwStreamReadFn>(table, VW_RTN_STREAMREAD);
    module.localUp = Entry<VwLocalUpFn>(table, VW_RTN_LOCALUP);
    module.localDown = Entry<VwLocalDownFn>(table, VW_RTN_LOCALDOWN);
    module.allocProc = Entry<VwAllocProcFn>(table, VW_RTN_ALLOCPROC);
    module.freeProc = Entry<VwFreeProcFn>(table, VW_RTN_FREEPROC);
    module.setUser = Entry<VwSetUserFn>(table, VW_RTN_SETUSER);
    module.setSoRtn = Entry<VwSetSoRtnFn>(table, VW_RTN_SETSORTN);
    if (!module.streamOpen || !module.streamSection || !module.streamRead || !module.localUp ||
        !module.localDown || !module.allocProc || !module.freeProc || !module.setUser ||
        !module.setSoRtn) {
        error = module.path + " left entries of its routine table empty; rebuild the module";
        return false;
    }
    return true;
}

}  // namespace pfsbench
