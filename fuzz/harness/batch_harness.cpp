/*
 * Feeds one fuzz input through the batch's list reader and output naming, and throws Finding at
 * the first broken rule. RunBatchNamesInput collects the paths the reader hands to its callback,
 * then CheckRead compares them with a second, simpler reading of the same bytes. Only when the two
 * agree does each path go on, once for each kind of source, to CheckPlace and then, by its last
 * component, to CheckOutputName.
 */
#include "harness/batch_harness.h"

#include <climits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch/file_list.h"
#include "cli/batch/names.h"

namespace pfsfuzz {

namespace {

// PATH_MAX counts the terminating null, so where it is 4096 the longest path is 4095 bytes.
constexpr std::size_t kLongestPath = PATH_MAX - 1;

// The list's lines as plainly as they can be had: split at each "\n",
// one "\r" dropped from the end of each.
std::vector<std::string> LinesOf(std::string_view list) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The bound is <= so that what follows the last newline is a line too: "a\n" gives "a" and "",
    // and an empty list gives one empty line.
    while (start <= list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string_view::npos) end = list.size();
        std::string line(list.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool IsPath(const std::string& line) {
    return line.size() <= kLongestPath && line.find('\0') == std::string::npos;
}

// The paths read are the lines up to the first that is no path, which the
// message names by its number.
void CheckRead(std::string_view list, bool read, const std::vector<std::string>& paths, const std::string& error) {
    const std::vector<std::string> lines = LinesOf(list);
    std::vector<std::string> expected;
    std::size_t bad = 0;   // the number of the first line that is no path, 0 for none
    // Empty lines are skipped but still counted: for "a", an empty line and a line holding a null,
    // expected is just "a" and bad is 3.
    for (std::size_t i = 0; i < lines.size() && bad == 0; ++i) {
        if (!IsPath(lines[i])) {
            bad = i + 1;
        } else if (!lines[i].empty()) {
            expected.push_back(lines[i]);
        }
    }
    if (paths != expected) throw Finding("the paths read are not the list's lines");
    if (read != (bad == 0)) throw Finding(read ? "a line that is no path was read" : "a good list was refused");
    if (!read && error.find("line " + std::to_string(bad) + " of the list of files") == std::string::npos) {
        throw Finding("the message does not name line " + std::to_string(bad) + ": " + error);
    }
}

void CheckPlace(const std::vector<std::string>& place, pfsconv::Source source) {
    if (source == pfsconv::Source::Named && place.size() > 1) throw Finding("a named file's output is not flat");
    for (const std::string& part : place) {
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos) {
            throw Finding("an output place holds the component '" + part + "'");
        }
    }
}

void CheckOutputName(const std::string& inputName) {
    for (const pfshost::Format format :
         {pfshost::Format::Text, pfshost::Format::Markdown, pfshost::Format::Html, pfshost::Format::Json,
          pfshost::Format::Odt, pfshost::Format::Fodt, pfshost::Format::Pdf, pfshost::Format::Docx,
          pfshost::Format::Epub}) {
        const std::string name = pfsconv::OutputName(inputName, format);
        const std::string_view extension = pfshost::FormatExtension(format);
        // A name no longer than its extension would have no stem left.
        if (name.find('/') != std::string::npos || name == "." || name == ".." || name.size() <= extension.size() ||
            !name.ends_with(extension)) {
            throw Finding("the output name '" + name + "' of '" + inputName + "' is no file name");
        }
    }
}

}  // namespace

void RunBatchNamesInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    // Gives 0 to 31, so byte 33 means 1; the prefix can be longer than a listed path.
    const std::size_t treePrefix = data[0] % 32;
    const std::string_view list(reinterpret_cast<const char*>(data + 1), size - 1);
    std::istringstream in{std::string(list)};
    std::vector<std::string> paths;
    std::string error;
    const bool read =
        pfsconv::ReadListFrom(in, "list", [&](std::string_view path) { paths.emplace_back(path); }, error);
    CheckRead(list, read, paths, error);
    for (const std::string& path : paths) {
        for (const pfsconv::Source source : {pfsconv::Source::Tree, pfsconv::Source::Listed, pfsconv::Source::Named}) {
            const std::vector<std::string> place = pfsconv::PlaceOf(path, source, treePrefix);
            CheckPlace(place, source);
            // An empty place passes CheckPlace, but back() needs at least one component.
            if (!place.empty()) CheckOutputName(place.back());
        }
    }
}

}  // namespace pfsfuzz
