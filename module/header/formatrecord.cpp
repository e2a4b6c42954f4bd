#include "header/formatrecord.h"

namespace pfs {

void ReadFormatRecord(ProcData*) {}  // not yet written

}  // namespace pfs
