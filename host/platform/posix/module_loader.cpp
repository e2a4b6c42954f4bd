#include "host/platform/module_loader.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include "host/base/printable.h"

#ifndef PFSHOST_INSTALL_MODULE_REL
#define PFSHOST_INSTALL_MODULE_REL "lib/pfsfilter/libpfsfilter.so"
#endif
#ifndef PFSHOST_INSTALL_MODULE_ABS
#define PFSHOST_INSTALL_MODULE_ABS "/usr/local/lib/pfsfilter/libpfsfilter.so"
#endif

namespace pfshost::loader {

namespace {

std::string ProgramDir() {
    char buf[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return {};
    std::string exe(buf, static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

// The folder of the shared host library this code was loaded from; "" when
// the library is linked into the program (pfsconv), whose folder
// ProgramDir gives.  The program's own entry of the loader's list has no
// name: dladdr would answer the program's argv[0] for it, a name that
// means a file of the current folder when the program was found on PATH.
constexpr char kAnchor = 0;   // an object of this file, to ask where it was loaded from

std::string LibraryDir() {
    Dl_info info {};
    void* entry = nullptr;
    if (dladdr1(&kAnchor, &info, &entry, RTLD_DL_LINKMAP) == 0 || !entry) return {};
    const auto* map = static_cast<const link_map*>(entry);
    if (!map->l_name || map->l_name[0] == '\0') return {};
    char* real = ::realpath(map->l_name, nullptr);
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

}  // namespace

const char* const kModuleFile = "libpfsfilter.so";

void* Open(const std::string& path, std::string& why) {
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
    }
    return handle;
}

VwGetRtnsFn GetRtns(void* handle) { return reinterpret_cast<VwGetRtnsFn>(dlsym(handle, "VwGetRtns")); }

void Close(void* handle) { dlclose(handle); }

std::vector<std::string> Candidates() {
    std::vector<std::string> places;
    // Beside the shared host library first (build/lib/, or lib/pfsfilter/
    // below an installed lib/), so that any program using it finds the module.
    const std::string lib = LibraryDir();
    const std::string dir = ProgramDir();
    if (!lib.empty() && lib != dir) {
        places.push_back(lib + "/libpfsfilter.so");
        places.push_back(lib + "/pfsfilter/libpfsfilter.so");
    }
    if (!dir.empty()) {
        places.push_back(dir + "/../lib/libpfsfilter.so");
        places.push_back(dir + "/../" PFSHOST_INSTALL_MODULE_REL);
        places.push_back(dir + "/libpfsfilter.so");
    }
    places.push_back(PFSHOST_INSTALL_MODULE_ABS);
    return places;
}

}  // namespace pfshost::loader
