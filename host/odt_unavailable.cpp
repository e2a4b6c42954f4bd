// OpenDocument output in builds without its libraries (librevenge, libodfgen
// and libzip are not built for WebAssembly).
#include "odt_writer.h"

namespace pfshost {

void WriteOdt(const Document&, std::ostream&, bool, const ConvertOptions&) {
    throw WriteError("OpenDocument output is not part of this build (its libraries, librevenge, libodfgen "
                     "and libzip, are not built for WebAssembly); convert with pfsconv -t odt instead");
}

}  // namespace pfshost
