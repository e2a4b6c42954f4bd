// OpenDocument text output of the document model.
#pragma once

#include <iosfwd>
#include <stdexcept>

#include "convert.h"
#include "document.h"

namespace pfshost {

// Raised by a writer that cannot produce its output; the message names the
// cause (the caller adds the file name).
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes doc as OpenDocument text to out: a package (.odt) when flat is
// false, a single flat XML document (.fodt) when it is true.  Honours
// options.headers and options.commands.  Throws WriteError on failure.
void WriteOdt(const Document& doc, std::ostream& out, bool flat, const ConvertOptions& options);

#ifdef PFSHOST_NO_ODT
// Why a build without the writer's libraries writes no OpenDocument.
inline constexpr const char* kNoOdtMessage =
    "this build of pfsconv has no ODT output (its libraries are not built for Windows); "
    "choose text, md, html or json, or convert to ODT with pfsconv on Linux";
#endif

}  // namespace pfshost
