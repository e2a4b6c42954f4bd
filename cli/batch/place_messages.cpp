/*
 * Builds the report's sentences for outputs that were not placed, each naming the output and what
 * the user can do.
 */
#include "place_messages.h"

#include "pfshost/text.h"
#include "system.h"

namespace pfsconv {

using pfshost::PrintableName;

// FindOutputPlace uses this only once the file has proved not to be the input itself, where
// --force would not help.
std::string ExistsMessage(const std::string& shown) {
    return PrintableName(shown) + " exists and was left as it is; give --force to overwrite it";
}

std::string OwnInputMessage(const std::string& shown) {
    return "the output " + PrintableName(shown) + " would replace its own input; choose another --output-dir";
}

std::string CreateFailedMessage(const std::string& shown, int e) {
    return "cannot create a file in the directory of " + PrintableName(shown) + ": " + Errno(e) +
           "; check that the output directory is writable";
}

// Both arguments are strings, so swapping them would compile and name the input as the file that
// appeared.
std::string AppearedMessage(const std::string& shown, const std::string& path) {
    return PrintableName(shown) + " appeared while " + PrintableName(path) +
           " was converted and was left as it is; give --force to overwrite it";
}

std::string PlaceFailedMessage(const std::string& shown, int e) {
    return "cannot put the output " + PrintableName(shown) + " in place: " + Errno(e) + "; check the output directory";
}

}  // namespace pfsconv
