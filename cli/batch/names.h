// Output names of a batch's inputs: where below the output directory each
// input's output goes, whatever the input's name holds, and the name its
// output file gets.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pfshost/convert.h"

namespace pfsconv {

// How the inputs of a batch were given, which decides where their outputs go.
enum class Source {
    Tree,    // -r DIR: below the output directory as below DIR
    Listed,  // --files-from: each listed path mirrored
    Named,   // INPUTs on the command line: side by side in the output directory
};

// The place of a listed path under the output directory: its components
// without ".", "" or the root, ".." taking back the component before it
// (and dropped where there is none), so that no name climbs out.
std::vector<std::string> MirrorOf(const std::string& path);

// The components of the place of path's output under the output
// directory, its last one the input's own name; empty when path leaves
// no name.  For a tree, treePrefix is the length of the tree's path and
// the separator before the names found in it.
std::vector<std::string> PlaceOf(const std::string& path, Source source, std::size_t treePrefix);

// The length of what JoinPath(dir, name) puts before name.
std::size_t JoinedPrefix(const std::string& dir);

// dir and name with one slash between them; name alone when dir is "".
std::string JoinPath(const std::string& dir, const std::string& name);

// The output's file name: the input's name with its extension replaced.
std::string OutputName(const std::string& inputName, pfshost::Format format);

}  // namespace pfsconv
