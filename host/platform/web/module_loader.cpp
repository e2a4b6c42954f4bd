// The module linked into the program (the page's build, which loads no
// shared libraries): its one "place" is the program itself, opened by name
// and answering the linked VwGetRtns, so that the module is reached through
// its routine table like a loaded one.
#include "host/platform/module_loader.h"

namespace pfshost::loader {

namespace {
constexpr const char* kLinkedName = "libpfsfilter (linked into this program)";
char gLinked = 0;   // the handle of the linked module: any address not null
}  // namespace

const char* const kModuleFile = kLinkedName;

void* Open(const std::string& path, std::string& why) {
    if (path == kLinkedName) return &gLinked;
    why = "this build has no module to load but the one linked into it";
    return nullptr;
}

VwGetRtnsFn GetRtns(void* handle) { return handle == &gLinked ? &VwGetRtns : nullptr; }

void Close(void*) {}

std::vector<std::string> Candidates() { return {kLinkedName}; }

}  // namespace pfshost::loader
