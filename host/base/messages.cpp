/*
 * Composes the sentences shown to a user when an input is refused or an output fails. Functions
 * that take name pass it through PrintableName themselves; those that take shown or doing insert
 * it as it stands, so the caller must have made it printable already.
 */
#include "host/base/messages.h"

#include <cerrno>

#include "host/base/printable.h"

namespace pfshost {

// Only the exact path "-" is renamed, and the result is not yet printable. The messages below do
// not make this change, so a caller applies it first, as ReadFileInto does.
std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

std::string NotADocumentMessage(const std::string& name) {
    return PrintableName(name) +
           " is not a PFS:Write, Professional Write, IBM Writing Assistant or First Choice "
           "document (none of their signatures stands at byte 9 or 641); check that it is "
           "one of these documents";
}

std::string CutShortMessage(const std::string& name, std::uint64_t size) {
    return PrintableName(name) + " is not a whole document: it begins as a PFS:Write, Professional Write or IBM "
                                 "Writing Assistant document does, but ends after " +
           std::to_string(size) +
           " bytes, within the header that carries such a document's signature (bytes 641 to 649); it may have "
           "been cut short (a copy or download that stopped, a damaged disk); copy it again from the original "
           "disk or a backup";
}

std::string TooLargeMessage(const std::string& name) {
    return PrintableName(name) + " is larger than 4 GiB; documents of these kinds are far smaller, so this is not "
                                 "one of them (positions in the module are 32-bit)";
}

// A tail for a sentence already begun, hence the leading punctuation in both forms.
std::string WriteFailureRemedy(int error) {
    if (error == EFBIG) {
        return ": it reached the file-size limit (ulimit -f), as if the disk were full; raise the limit or write "
               "the output elsewhere";
    }
    return "; check that the disk or device is not full and accepts writing";
}

std::string OutputIsInputMessage(const std::string& shown, bool fromStandardInput) {
    return "cannot write " + shown + ": it is the input document itself" +
           (fromStandardInput ? " (standard input reads it)" : "") + "; choose another output name";
}

// The clause about writing is left out where no output was asked for, as when ReadSummaryFile
// passes false.
std::string OutOfMemoryMessage(const std::string& doing, bool nothingWritten) {
    return doing + " needed more memory than it may use and was stopped" +
           (nothingWritten ? "; nothing was written" : "") + "; the document may be damaged";
}

std::string EmptyMessage(const std::string& name) {
    return PrintableName(name) + " is empty (0 bytes); it is not a document";
}

}  // namespace pfshost
