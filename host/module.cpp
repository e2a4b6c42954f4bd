#include "module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>

#include "printable.h"

#ifndef PFSHOST_INSTALL_MODULE_REL
#define PFSHOST_INSTALL_MODULE_REL "lib/pfsfilter/libpfsfilter.so"
#endif
#ifndef PFSHOST_INSTALL_MODULE_ABS
#define PFSHOST_INSTALL_MODULE_ABS "/usr/local/lib/pfsfilter/libpfsfilter.so"
#endif

namespace pfshost {

namespace {

std::string ProgramDir() {
    char buf[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return {};
    std::string exe(buf, static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

// The folder of the file this code was loaded from: the shared host library,
// or the program when the library is linked into it.
constexpr char kAnchor = 0;   // an object of this file, to ask where it was loaded from

std::string LibraryDir() {
    Dl_info info {};
    if (dladdr(&kAnchor, &info) == 0 || !info.dli_fname) return {};
    char* real = ::realpath(info.dli_fname, nullptr);
    if (!real) return {};
    std::string file(real);
    std::free(real);
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Loads one file; answers null and the reason.
std::shared_ptr<Module> TryLoad(const std::string& path, std::string& why) {
    if (!Exists(path)) {
        why = "no such file";
        return nullptr;
    }
    // A name without a slash is a file here, as the user meant it, not one
    // for the dynamic linker to look up on its library path.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        why = e ? PrintableName(e) : "cannot be loaded";   // the loader's text names the file
        return nullptr;
    }
    void* sym = dlsym(handle, "VwGetRtns");
    if (!sym) {
        why = "it has no VwGetRtns entry point, so it is no pfsfilter module";
        dlclose(handle);
        return nullptr;
    }
    auto m = ModuleFromRoutines(reinterpret_cast<VwGetRtnsFn>(sym), path, why);
    if (!m) {
        dlclose(handle);
        return nullptr;
    }
    m->handle = handle;
    return m;
}

std::mutex gMutex;
std::map<std::string, std::shared_ptr<const Module>> gLoaded;

}  // namespace

std::vector<std::string> ModuleCandidates() {
    std::vector<std::string> places;
    // Beside the shared host library first (build/lib/, or lib/pfsfilter/
    // below an installed lib/), so that any program using it finds the module.
    const std::string lib = LibraryDir();
    if (!lib.empty() && lib != ProgramDir()) {
        places.push_back(lib + "/libpfsfilter.so");
        places.push_back(lib + "/pfsfilter/libpfsfilter.so");
    }
    const std::string dir = ProgramDir();
    if (!dir.empty()) {
        places.push_back(dir + "/../lib/libpfsfilter.so");
        places.push_back(dir + "/../" PFSHOST_INSTALL_MODULE_REL);
        places.push_back(dir + "/libpfsfilter.so");
    }
    places.push_back(PFSHOST_INSTALL_MODULE_ABS);
    for (std::string& p : places) p = std::filesystem::path(p).lexically_normal().string();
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
    error = "cannot load the filter module libpfsfilter.so; looked at:" + tried +
            "\nbuild it (cmake --build build), or name it with --module PATH or the environment "
            "variable PFSFILTER_MODULE";
    return nullptr;
}

}  // namespace pfshost
