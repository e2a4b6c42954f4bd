// Which formats LibreOffice writes, from the conversion's plan of each
// format (pfshost/office.h).
#include "host/convert/format_plan.h"
#include "pfshost/office.h"

namespace pfshost {

bool WrittenByOffice(Format format) { return PlanFor(format).office; }

}  // namespace pfshost
