#include "module.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "module_loader.h"
#include "printable.h"

namespace pfshost {

namespace {

// Loads one file; answers null and the reason.
std::shared_ptr<Module> TryLoad(const std::string& path, std::string& why) {
    void* handle = loader::Open(path, why);
    if (!handle) return nullptr;
    const VwGetRtnsFn getRtns = loader::GetRtns(handle);
    if (!getRtns) {
        why = "it has no VwGetRtns entry point, so it is no pfsfilter module";
        loader::Close(handle);
        return nullptr;
    }
    VwRoutine table[VW_RTN_FULL_COUNT] = {};
    getRtns(table, VW_RTN_FULL_COUNT);

    auto m = std::make_shared<Module>();
    m->path = path;
    m->handle = handle;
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
    if (!m->streamOpen || !m->streamSection || !m->streamRead || !m->streamTell || !m->getInfo ||
        !m->getData || !m->localUp || !m->localDown || !m->allocProc || !m->freeProc ||
        !m->setUser || !m->setSoRtn) {
        why = "its routine table lacks entries the host needs";
        loader::Close(handle);
        return nullptr;
    }
    std::uint32_t version = 0;
    if (m->getInfo(&version, VW_INFO_INTERFACE) != 1 ||
        (version >> 16) != (VW_INTERFACE_VERSION >> 16)) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "it speaks host interface version 0x%08X, this program 0x%08X; build both from "
                      "the same source tree",
                      static_cast<unsigned>(version), static_cast<unsigned>(VW_INTERFACE_VERSION));
        why = buf;
        loader::Close(handle);
        return nullptr;
    }
    m->interfaceVersion = version;
    return m;
}

std::mutex gMutex;
std::map<std::string, std::shared_ptr<const Module>> gLoaded;

}  // namespace

std::vector<std::string> ModuleCandidates() {
    std::vector<std::string> places = loader::Candidates();
    // Through UTF-8 both ways, so that no name passes the local code page.
    for (std::string& p : places) {
        const std::u8string normal =
            std::filesystem::path(std::u8string(p.begin(), p.end())).lexically_normal().u8string();
        p.assign(normal.begin(), normal.end());
    }
    return places;
}

std::shared_ptr<const Module> LoadModule(const std::string& explicitPath, std::string& error) {
    std::vector<std::pair<std::string, std::string>> places;   // path, how it was chosen
    if (!explicitPath.empty()) {
        places.emplace_back(explicitPath, "--module");
    } else if (const char* env = std::getenv("PFSFILTER_MODULE"); env && *env) {
        places.emplace_back(env, "$PFSFILTER_MODULE");
    } else {
        for (auto& p : ModuleCandidates()) places.emplace_back(p, "");
    }

    std::lock_guard<std::mutex> lock(gMutex);
    std::string tried;
    for (auto& [path, how] : places) {
        if (auto it = gLoaded.find(path); it != gLoaded.end()) return it->second;
        std::string why;
        if (auto m = TryLoad(path, why)) {
            gLoaded[path] = m;
            return m;
        }
        tried += "\n  " + PrintableName(path) + (how.empty() ? "" : " (" + how + ")") + ": " + why;
    }
    error = std::string("cannot load the filter module ") + loader::kModuleFile + "; looked at:" + tried +
            "\nbuild it (cmake --build build), or name it with --module PATH or the environment "
            "variable PFSFILTER_MODULE";
    return nullptr;
}

}  // namespace pfshost
