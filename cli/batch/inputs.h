// Finding a batch's inputs: the walk of -r DIR and the paths listed or
// named, kept in the order found, each path once in one block of bytes,
// so that a batch of millions of inputs holds little more than their
// names.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names.h"
#include "report.h"

namespace pfsconv {

// A record of an input that was not converted, for the reason given.
ReportRecord Skipped(const std::string& path, Outcome outcome, std::string message);

// The batch's inputs in the order found; the few judged already while
// they were found (a link, a folder that could not be entered) keep
// their record aside.
class InputList {
public:
    void Add(std::string_view path);
    void AddJudged(std::string_view path, ReportRecord record);

    std::size_t size() const { return ends_.size(); }
    std::string Path(std::size_t index) const;
    // The record judged when the input was found; nullptr for most.
    const ReportRecord* Judged(std::size_t index) const;
    // Hands the judged record over; the input's own later.
    std::optional<ReportRecord> TakeJudged(std::size_t index);

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
    std::map<std::size_t, ReportRecord> judged_;
};

// The inputs of a batch and how they were given, which decides where
// their outputs go (names.h's PlaceOf).
struct BatchInputs {
    InputList list;
    Source source = Source::Named;
    std::size_t treePrefix = 0;   // for a tree, its path's length with the separator after it
    bool imageRoot = false;       // -r IMAGE: the one input is a disk image or archive, its tree under the output directory

    std::vector<std::string> PlaceOf(std::size_t index) const {
        return pfsconv::PlaceOf(list.Path(index), source, treePrefix);
    }
};

// Walks the tree open as dirFd (named path), in name order, never through a
// symbolic link, passing over the output directory where it lies inside.
struct Walker {
    dev_t outDev = 0;
    ino_t outIno = 0;
    bool haveOut = false;
    InputList* inputs = nullptr;

    void Walk(int dirFd, const std::string& path, int depth);
};

}  // namespace pfsconv
