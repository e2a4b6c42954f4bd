// OpenDocument output in builds without its libraries (librevenge, libodfgen
// and libzip are not built for WebAssembly or Windows).
#include "odt_writer.h"

namespace pfshost {

void WriteOdt(const Document&, std::ostream&, bool, const ConvertOptions&) {
#ifdef PFSHOST_NO_ODT
    throw WriteError(kNoOdtMessage);   // Windows, where pfsconv refuses the format first
#else
    throw WriteError("OpenDocument output is not part of this build (its libraries, librevenge, libodfgen "
                     "and libzip, are not built for WebAssembly); convert with pfsconv -t odt instead");
#endif
}

}  // namespace pfshost
