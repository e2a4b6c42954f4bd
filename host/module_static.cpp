// The module linked into the program (the WebAssembly build, which loads no
// shared modules): reached through VwGetRtns and its routine table like a
// loaded one.
#include <mutex>

#include "module.h"

namespace pfshost {

namespace {
constexpr const char* kLinkedName = "libpfsfilter (linked into this program)";
}

std::vector<std::string> ModuleCandidates() { return {kLinkedName}; }

std::shared_ptr<const Module> LoadModule(const std::string&, std::string& error) {
    static std::once_flag once;
    static std::shared_ptr<const Module> module;
    static std::string why;
    std::call_once(once, [] { module = ModuleFromRoutines(&VwGetRtns, kLinkedName, why); });
    if (!module) error = std::string("the filter module ") + kLinkedName + " cannot be used: " + why;
    return module;
}

}  // namespace pfshost
