// What the report says of an output that could not be put in its place,
// the same whether the batch or the worker that wrote it was placing it.
// shown: the output's name as messages show it; path: its input's.
#pragma once

#include <string>

namespace pfsconv {

// A file was at the output's name before the conversion began.
std::string ExistsMessage(const std::string& shown);
// The file at the output's name is the converted input itself.
std::string OwnInputMessage(const std::string& shown);
// No temporary output could be made in the output's folder (errno e).
std::string CreateFailedMessage(const std::string& shown, int e);
// A file came to the output's name while the input was converted.
std::string AppearedMessage(const std::string& shown, const std::string& path);
// The finished output could not be given its name (errno e).
std::string PlaceFailedMessage(const std::string& shown, int e);

}  // namespace pfsconv
