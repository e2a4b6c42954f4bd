// What pfsconv --version and the batch learn of the module, and the code
// pages -e accepts.
#include <cstring>

#include "host/vocabulary/charset.h"
#include "pfshost/convert.h"
#include "host/driver/module.h"

namespace pfshost {

std::vector<std::string> AvailableEncodings() { return DosCodePages(); }

ModuleInfo DescribeModule(const std::string& modulePath) {
    ModuleInfo info;
    auto m = LoadModule(modulePath, info.message);
    if (!m) return info;
    info.found = true;
    info.path = m->path;
    info.interfaceVersion = m->interfaceVersion;
    char date[12] = {}, time[9] = {};
    if (m->getInfo(date, VW_INFO_BUILD_DATE) == 1) info.buildDate.assign(date, strnlen(date, sizeof date));
    if (m->getInfo(time, VW_INFO_BUILD_TIME) == 1) info.buildTime.assign(time, strnlen(time, sizeof time));
    return info;
}

}  // namespace pfshost
