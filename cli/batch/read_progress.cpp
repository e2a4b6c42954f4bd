/*
 * Scans /proc/PID/io one name and number at a time; a file that cannot be opened or parsed gives
 * nullopt.
 */
#include "read_progress.h"

#include <fstream>
#include <string>

namespace pfsconv {

std::optional<std::uint64_t> BytesReadBy(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string field;
    std::uint64_t value = 0;
    while (io >> field >> value) {
        if (field == "rchar:") return value;
    }
    return std::nullopt;
}

}  // namespace pfsconv
