#include "host/base/messages.h"

#include <cerrno>

#include "host/base/printable.h"

namespace pfshost {

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

std::string NotADocumentMessage(const std::string& name) {
    return PrintableName(name) +
           " is not a PFS:Write, Professional Write, IBM Writing Assistant or First Choice "
           "document (none of their signatures stands at byte 9 or 641); check that it is "
           "one of these documents";
}

std::string TooLargeMessage(const std::string& name) {
    return PrintableName(name) + " is larger than 4 GiB; documents of these kinds are far smaller, so this is not "
                                 "one of them (positions in the module are 32-bit)";
}

std::string WriteFailureRemedy(int error) {
    if (error == EFBIG) {
        return ": it reached the file-size limit (ulimit -f), as if the disk were full; raise the limit or write "
               "the output elsewhere";
    }
    return "; check that the disk or device is not full and accepts writing";
}

std::string EmptyMessage(const std::string& name) {
    return PrintableName(name) + " is empty (0 bytes); it is not a document";
}

}  // namespace pfshost
