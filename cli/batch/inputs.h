// Finding a batch's inputs: the walk of -r DIR, and the lists of
// --files-from and of several INPUTs, each input with its place under the
// output directory.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "report.h"

namespace pfsconv {

// One input of the batch, in the order found.
struct Item {
    std::string path;                   // as opened (relative to the current directory)
    std::vector<std::string> mirror;    // components of its place under the output directory
    std::optional<ReportRecord> done;   // set when the item needs no worker
};

// A record of an input that was not converted, for the reason given.
ReportRecord Skipped(const std::string& path, Outcome outcome, std::string message);

// dir and name with one slash between them; name alone when dir is "".
std::string JoinPath(const std::string& dir, const std::string& name);

// Walks the tree open as dirFd (named path), in name order, never through a
// symbolic link, passing over the output directory where it lies inside.
struct Walker {
    dev_t outDev = 0;
    ino_t outIno = 0;
    bool haveOut = false;
    std::vector<Item>* items = nullptr;

    void Walk(int dirFd, const std::string& path, std::vector<std::string>& mirror, int depth);
};

// The place of a listed path under the output directory: its components
// without ".", "" or the root, ".." taking back the component before it
// (and dropped where there is none), so that no name climbs out.
std::vector<std::string> MirrorOf(const std::string& path);

// Reads the list of --files-from ("-" = standard input), one path a line.
bool ReadList(const std::string& listPath, std::vector<std::string>& paths, std::string& error);

}  // namespace pfsconv
