// What a batch tells standard error as it goes: each input's warnings and
// failures, a progress bar on a terminal, and the counts of each outcome
// (outputs left as they were only counted, for the summary).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "report.h"

namespace pfsconv {

class Tally {
public:
    // total: the inputs of the batch; progress: a bar is drawn.
    Tally(bool quiet, bool progress, std::size_t total);

    // Counts a finished input and tells its warnings and failure.
    void Count(const ReportRecord& record);
    // Redraws the bar (at most every 100 ms unless last; last ends it).
    void Progress(bool last);

    // The counts in one line: converted, skipped, failed, and the outputs
    // left as they were.
    std::string Summary() const;

    bool progress() const { return progress_; }
    std::size_t finished = 0, converted = 0, skipped = 0, existing = 0, failed = 0, warned = 0;
    // Of the finished records, those of inputs a stopped batch did not finish.
    std::size_t stopped = 0;
    // Problems of images and archives (among the failures, but for the
    // carved candidates that did not open), and the images and archives
    // skipped that --images would read.
    std::size_t problems = 0, imagesSkipped = 0;

    // Entries found inside images and archives join the inputs counted.
    void Expect(std::size_t more) { total_ += more; }
    std::size_t total() const { return total_; }

private:
    void ClearProgress();

    bool quiet_;
    bool progress_;
    std::size_t total_;
    bool progressShown_ = false;
    std::chrono::steady_clock::time_point start_, lastProgress_;
};

}  // namespace pfsconv
