#include "host/containers/container_libraries.h"

#include <string>

// The sonames the build compiled against (host/CMakeLists.txt reads them
// from the libraries themselves).
#ifndef PFSHOST_TSK_LIBRARY
#define PFSHOST_TSK_LIBRARY "libtsk.so.19"
#endif
#ifndef PFSHOST_ARCHIVE_LIBRARY
#define PFSHOST_ARCHIVE_LIBRARY "libarchive.so.13"
#endif

namespace pfshost {
namespace {

// Why a library of a walk cannot be used and what to install, or "".
std::string Why(const loader::OpenedLibrary& library, const char* debianPackage) {
    if (library.Why().empty()) return "";
    return std::string("reading disk images and archives needs ") + library.Soname() + ", which cannot be loaded (" +
           library.Why() + "); install Debian's " + debianPackage + " package";
}

struct TskLoaded {
    TskFunctions functions{};
    loader::OpenedLibrary library{PFSHOST_TSK_LIBRARY};
    TskLoaded() { PFSHOST_TSK_FUNCTIONS(PFSHOST_FUNCTION_TAKE) }
};

struct ArchiveLoaded {
    ArchiveFunctions functions{};
    loader::OpenedLibrary library{PFSHOST_ARCHIVE_LIBRARY};
    ArchiveLoaded() { PFSHOST_ARCHIVE_FUNCTIONS(PFSHOST_FUNCTION_TAKE) }
};

struct Loaded {
    TskLoaded tsk;
    ArchiveLoaded archive;
};

const Loaded& Libraries() {
    static const Loaded loaded;
    return loaded;
}

}  // namespace

std::string OpenContainerLibraries() {
    const Loaded& loaded = Libraries();
    const std::string tsk = Why(loaded.tsk.library, "libtsk19");
    return tsk.empty() ? Why(loaded.archive.library, "libarchive13") : tsk;
}

const TskFunctions& Tsk() { return Libraries().tsk.functions; }
const ArchiveFunctions& Archive() { return Libraries().archive.functions; }

}  // namespace pfshost
