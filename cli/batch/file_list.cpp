#include "file_list.h"

#include <climits>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <vector>

#include "pfshost/text.h"
#include "system.h"

namespace pfsconv {

namespace {

// A path the system takes has fewer bytes than PATH_MAX, its final NUL
// included; a longer line is no path, however the list goes on.
constexpr std::size_t kLongestPath = PATH_MAX - 1;

constexpr std::size_t kChunk = 1 << 16;

std::string LineRemedy() {
    return "; check that --files-from names a text file listing one file name a line (a list written with "
           "find -print0 needs tr '\\0' '\\n' first)";
}

// The list's lines as they come, each checked before it is handed on.
class LineReader {
public:
    LineReader(const std::string& listName, const AddListed& add) : listName_(listName), add_(add) {}

    // Takes the next bytes of the list; answers false at a line that is
    // no path, with the message in error.
    bool Take(std::string_view bytes, std::string& error) {
        for (const char c : bytes) {
            if (c == '\n') {
                if (!EndLine(error)) return false;
            } else if (c == '\0') {
                error = Line() + " holds a NUL byte, which no file name does" + LineRemedy();
                return false;
            } else if (line_.size() > kLongestPath) {   // past the room for a path and a "\r"
                return TooLong(error);
            } else {
                line_ += c;
            }
        }
        return true;
    }

    // Ends the last line, which needs no line end.
    bool Finish(std::string& error) { return EndLine(error); }

private:
    bool EndLine(std::string& error) {
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        if (line_.size() > kLongestPath) return TooLong(error);
        if (!line_.empty()) add_(line_);
        line_.clear();
        ++number_;
        return true;
    }

    bool TooLong(std::string& error) const {
        error = Line() + " is longer than " + std::to_string(kLongestPath) +
                " bytes, more than any path this system takes" + LineRemedy();
        return false;
    }

    std::string Line() const { return "line " + std::to_string(number_) + " of the list of files " + listName_; }

    const std::string& listName_;
    const AddListed& add_;
    std::string line_;
    std::size_t number_ = 1;
};

}  // namespace

bool ReadListFrom(std::istream& in, const std::string& listName, const AddListed& add, std::string& error) {
    LineReader lines(listName, add);
    std::vector<char> chunk(kChunk);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (!lines.Take(std::string_view(chunk.data(), got), error)) return false;
    }
    if (in.bad()) {
        error = "cannot read the list of files " + listName + "; check the name given to --files-from";
        return false;
    }
    return lines.Finish(error);
}

bool ReadList(const std::string& listPath, const AddListed& add, std::string& error) {
    if (listPath == "-") return ReadListFrom(std::cin, "from standard input", add, error);
    std::ifstream file(listPath, std::ios::binary);
    if (!file) {
        error = "cannot read the list of files " + pfshost::PrintableName(listPath) + ": " + Errno(errno) +
                "; check the name given to --files-from";
        return false;
    }
    return ReadListFrom(file, pfshost::PrintableName(listPath), add, error);
}

}  // namespace pfsconv
