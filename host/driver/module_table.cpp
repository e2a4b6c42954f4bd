// The module behind a routine table, however the table's entry point was
// reached (a loaded shared module or one linked into the program).
#include <cstdio>

#include "host/driver/module.h"

namespace pfshost {

// Leaves handle null: the caller that opened the library stores its handle on success, and closes
// it when this answers null. why is written only on failure.
std::shared_ptr<Module> ModuleFromRoutines(VwGetRtnsFn getRtns, const std::string& path, std::string& why) {
    // Zeroed first, so that a slot getRtns leaves unfilled reads as null and is caught by the
    // check below.
    VwRoutine table[VW_RTN_FULL_COUNT] = {};
    getRtns(table, VW_RTN_FULL_COUNT);

    auto m = std::make_shared<Module>();
    m->path = path;
    m->streamOpen = reinterpret_cast<VwStreamOpenFn>(table[VW_RTN_STREAMOPEN]);
    m->streamSection = reinterpret_cast<VwStreamSectionFn>(table[VW_RTN_STREAMSECTION]);
    m->streamRead = reinterpret_cast<VwStreamReadFn>(table[VW_RTN_STREAMREAD]);
    m->streamTell = reinterpret_cast<VwStreamTellFn>(table[VW_RTN_STREAMTELL]);
    m->streamSeek = reinterpret_cast<VwStreamSeekFn>(table[VW_RTN_STREAMSEEK]);
    m->getInfo = reinterpret_cast<VwGetInfoFn>(table[VW_RTN_GETINFO]);
    m->getData = reinterpret_cast<VwGetDataFn>(table[VW_RTN_GETDATA]);
    m->setData = reinterpret_cast<VwSetDataFn>(table[VW_RTN_SETDATA]);
    m->localUp = reinterpret_cast<VwLocalUpFn>(table[VW_RTN_LOCALUP]);
    m->localDown = reinterpret_cast<VwLocalDownFn>(table[VW_RTN_LOCALDOWN]);
    m->allocProc = reinterpret_cast<VwAllocProcFn>(table[VW_RTN_ALLOCPROC]);
    m->freeProc = reinterpret_cast<VwFreeProcFn>(table[VW_RTN_FREEPROC]);
    m->setUser = reinterpret_cast<VwSetUserFn>(table[VW_RTN_SETUSER]);
    m->setSoRtn = reinterpret_cast<VwSetSoRtnFn>(table[VW_RTN_SETSORTN]);
    m->streamClose = reinterpret_cast<VwStreamCloseFn>(table[VW_RTN_STREAMCLOSE]);
    // streamSeek, setData and streamClose are not required here, so they can be null in a module
    // that is returned; RunStream calls none of them. This check must come before getInfo is
    // called through the table.
    if (!m->streamOpen || !m->streamSection || !m->streamRead || !m->streamTell || !m->getInfo ||
        !m->getData || !m->localUp || !m->localDown || !m->allocProc || !m->freeProc ||
        !m->setUser || !m->setSoRtn) {
        why = "its routine table lacks entries the host needs";
        return nullptr;
    }
    std::uint32_t version = 0;
    // Only the upper 16 bits must agree: 0x00020001 and 0x00020005 both shift down to 2 and match,
    // while 0x00030000 gives 3 and is refused.
    if (m->getInfo(&version, VW_INFO_INTERFACE) != 1 ||
        (version >> 16) != (VW_INTERFACE_VERSION >> 16)) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "it speaks host interface version 0x%08X, this program 0x%08X; build both from "
                      "the same source tree",
                      static_cast<unsigned>(version), static_cast<unsigned>(VW_INTERFACE_VERSION));
        why = buf;
        return nullptr;
    }
    // Keeps the module's full number, whose lower half may differ from this program's.
    m->interfaceVersion = version;
    return m;
}

}  // namespace pfshost
