// The exit status pfsconv gives for each status.
#include "pfshost/results.h"

namespace pfshost {

int ExitStatus(Status s) {
    switch (s) {
    case Status::Converted: return kExitConverted;
    case Status::NotADocument: return kExitNotADocument;
    case Status::InputError:
    case Status::OutputError:
    case Status::ModuleError: return kExitInputOutput;
    }
    return kExitInputOutput;
}

}  // namespace pfshost
