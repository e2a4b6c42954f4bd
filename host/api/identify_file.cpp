// Identifying a named file or standard input, for --identify and the
// C interface.
#include "host/base/messages.h"
#include "host/input/hostfile.h"
#include "host/input/identify.h"
#include "pfshost/convert.h"

namespace pfshost {

IdentifyResult IdentifyFile(const std::string& path, Advice advice) {
    IdentifyResult r;
    OpenedInput in = OpenInput(path, advice);
    if (!in.source) {
        // Opening alone can already find that the input is no document, so a failure here has two
        // possible statuses.
        r.status = in.notADocument ? Status::NotADocument : Status::InputError;
        r.message = in.error;
        return r;
    }
    std::string refusal;
    r.kind = IdentifySource(*in.source, InputName(path), refusal);
    // Asked before the kind is looked at: a failed read outranks any answer, since that answer may
    // rest on incomplete bytes, so the kind is dropped too.
    if (in.source->Failed()) {
        r.status = Status::InputError;
        r.message = in.source->Error();
        r.kind.reset();
    } else if (!r.kind) {
        r.status = Status::NotADocument;
        r.message = refusal;
    }
    return r;
}

}  // namespace pfshost
