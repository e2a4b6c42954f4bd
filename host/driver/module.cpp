#include "host/driver/module.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "host/platform/module_loader.h"
#include "host/base/printable.h"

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
    auto m = ModuleFromRoutines(getRtns, path, why);
    if (!m) {
        loader::Close(handle);
        return nullptr;
    }
    m->handle = handle;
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
