// Placeholder until the OpenDocument writer lands: fails with a clear message.
#include "odt_writer.h"

#include <string>

namespace pfshost {

void WriteOdt(const Document&, std::ostream&, bool flat, const ConvertOptions&) {
    throw WriteError(std::string(flat ? "flat OpenDocument (.fodt)" : "OpenDocument (.odt)") +
                     " output is not available in this build yet; choose -t text, markdown, html or json");
}

}  // namespace pfshost
