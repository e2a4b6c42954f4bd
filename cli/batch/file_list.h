// The list of files that --files-from names: one path a line, read as it
// comes, each line no longer than a path can be.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <string_view>

namespace pfsconv {

// Hands each path the list holds to add, in the list's order: one path a
// line, a "\r" before the line end dropped, empty lines passed over.
using AddListed = std::function<void(std::string_view path)>;

// Reads the list of --files-from ("-" = standard input).  A line longer
// than any path the system takes, or holding a NUL byte (which no path
// does), ends the reading there.  Answers false with a message naming
// the list, the line and what to do.
bool ReadList(const std::string& listPath, const AddListed& add, std::string& error);

// The same from a stream already open; listName names it in messages.
bool ReadListFrom(std::istream& in, const std::string& listName, const AddListed& add, std::string& error);

}  // namespace pfsconv
