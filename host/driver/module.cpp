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

// What to do when no module could be loaded.  A library running from the
// build tree finds the module the build makes beside it; an installed one
// finds the module its installation put beside it.
std::string ModuleRemedy(Advice advice) {
    bool inBuildTree = false;
#ifdef PFSHOST_BUILT_MODULE
    for (const std::string& place : ModuleCandidates()) inBuildTree = inBuildTree || place == PFSHOST_BUILT_MODULE;
#endif
    const std::string name = advice == Advice::CommandLine ? "name it with --module PATH" : "name its path with the module option";
    return (inBuildTree ? "build it (cmake --build build), or " : "install pfsfilter again (its lib/pfsfilter/ folder is incomplete), or ") + name +
           " or the environment variable PFSFILTER_MODULE";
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

std::shared_ptr<const Module> LoadModule(const std::string& explicitPath, std::string& error, Advice advice) {
    std::vector<std::pair<std::string, std::string>> places;   // path, how it was chosen
    if (!explicitPath.empty()) {
        places.emplace_back(explicitPath, advice == Advice::CommandLine ? "--module" : "the module option");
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
    error = std::string("cannot load the filter module ") + loader::kModuleFile + "; looked at:" + tried + "\n" +
            ModuleRemedy(advice);
    return nullptr;
}

}  // namespace pfshost
