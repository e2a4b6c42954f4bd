#include "host/platform/system_library.h"

#include <dlfcn.h>

#include "host/base/printable.h"

namespace pfshost::loader {

void* OpenSystem(const char* soname, std::string& why) {
    // Once open it stays open, as a library the program linked would: the
    // writers keep calling it until the process ends.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* e = dlerror();
        why = e != nullptr ? PrintableName(e) : "cannot be loaded";   // the loader's text names the file
    }
    return handle;
}

void* Find(void* handle, const char* name) { return dlsym(handle, name); }

}  // namespace pfshost::loader
