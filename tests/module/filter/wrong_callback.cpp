// A host that installs a callback of the wrong type for its id.  Run only in
// the sanitized build, where the function sanitizer must report the call the
// loaded module makes through it: proof that the module and its host are
// both built with the checks on.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "pfsfilter/pfsfilter.h"

namespace {

// Id 26 takes (uint16_t, uint32_t, uint32_t); this one takes three measures.
std::int32_t NotASectionKind(std::int32_t, std::int32_t, std::int32_t, std::uint32_t,
                             std::uint32_t) {
    return 0;
}

}  // namespace

int main() {
    const char* path = std::getenv("PFSFILTER_MODULE");
    void* module = path != nullptr ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (module == nullptr) {
        std::fprintf(stderr, "wrong_callback: cannot load the module named by PFSFILTER_MODULE (%s)\n",
                     path != nullptr ? dlerror() : "not set");
        return 2;
    }
    VwRoutine table[VW_RTN_FULL_COUNT];
    reinterpret_cast<VwGetRtnsFn>(dlsym(module, "VwGetRtns"))(table, VW_RTN_FULL_COUNT);
    ProcData* proc = reinterpret_cast<VwAllocProcFn>(table[VW_RTN_ALLOCPROC])();
    BufferedFile* file = nullptr;
    reinterpret_cast<VwLocalUpFn>(table[VW_RTN_LOCALUP])(nullptr, &file, proc);
    reinterpret_cast<VwSetSoRtnFn>(table[VW_RTN_SETSORTN])(
        SO_ID_PUTSECTIONKIND, reinterpret_cast<SoRoutine>(&NotASectionKind), proc);
    reinterpret_cast<VwStreamSectionFn>(table[VW_RTN_STREAMSECTION])(file, proc);
    std::printf("wrong_callback: the call went unreported\n");
    return 0;
}
