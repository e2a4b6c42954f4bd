#include "host/containers/tsk_walk.h"

namespace pfshost {

std::string TskDetail() {
    std::string detail;
    if (Tsk().tsk_error_get_errno() != 0) {
        const char* text = Tsk().tsk_error_get();
        if (text != nullptr && *text != '\0') detail = std::string(": ") + text;
    }
    Tsk().tsk_error_reset();
    // TSK ends some of its messages with a line end; ours stand on one line.
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    for (char& c : detail) {
        if (c == '\n') c = ' ';
    }
    return detail;
}

}  // namespace pfshost
