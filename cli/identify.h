// --identify's findings and their lines, shared by the walk of a disk
// image or archive (batch/identify_image.cpp).
#pragma once

#include <optional>
#include <string>

#include "options.h"
#include "pfshost/convert.h"
#include "pfshost/origin.h"

namespace pfsconv {

// What one input turned out to be.
struct Finding {
    std::string path;
    std::string status;   // "document", "not-a-document", "folder", "not-a-file", "input-error", an image's problem
    std::optional<pfshost::Identification> kind;
    std::string message;  // why, for everything but a document
    // An entry of a disk image or archive: where it lies, and its place in
    // the image's tree (partition, deleted/, path), as the batch's output
    // would mirror it.
    std::optional<pfshost::SourceOrigin> origin;
    std::string place;
};

// Plain: tab-separated name (printable form), status, MIME type, type id
// and kind, "-" standing for a field that does not apply, and for an entry
// of an image its place there.  JSON: the name exactly and the same
// fields, and for an entry the report's fields of where it lies.
void Print(const Finding& f, bool json);

// --identify -r IMAGE: each entry of the image or archive, walked in a
// process of its own as the batch walks it.  Answers the exit status.
int IdentifyImage(const CliOptions& options);

}  // namespace pfsconv
