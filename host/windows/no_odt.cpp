// The Windows build has no OpenDocument writer: its libraries (librevenge,
// libodfgen, libzip) are not built for Windows.  pfsconv refuses the format
// before converting; any other caller hears why here.
#include "odt_writer.h"

namespace pfshost {

void WriteOdt(const Document&, std::ostream&, bool, const ConvertOptions&) {
    throw WriteError(kNoOdtMessage);
}

}  // namespace pfshost
