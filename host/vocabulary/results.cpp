// The exit status pfsconv gives for each status.
#include "pfshost/results.h"

namespace pfshost {

int ExitStatus(Status s) {
    switch (s) {
    case Status::Converted: return 0;
    case Status::NotADocument: return 1;
    case Status::InputError:
    case Status::OutputError:
    case Status::ModuleError: return 3;
    }
    return 3;
}

}  // namespace pfshost
