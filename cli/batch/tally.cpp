/*
 * Keeps the running counts of a batch and shows them on standard error. Count sorts each finished
 * record into the counters and prints its warnings and failure, Progress redraws one terminal line
 * from those counters, and Summary builds the closing line without printing it. The bar and the
 * messages share the terminal, so Count erases the bar before it prints.
 */
#include "tally.h"

#include <cstdio>
#include <iostream>

namespace pfsconv {

Tally::Tally(bool quiet, bool progress, std::size_t total)
    : quiet_(quiet), progress_(progress), total_(total), start_(std::chrono::steady_clock::now()) {}

void Tally::Count(const ReportRecord& record) {
    if (record.imageSkipped) ++imagesSkipped;
    // Counted apart from the switch, so one record can raise both problems and failed.
    if (IsContainerProblem(record.outcome)) ++problems;
    switch (record.outcome) {
        case Outcome::Converted: ++converted; break;
        case Outcome::NotADocument:
        case Outcome::NotAFile: ++skipped; break;
        case Outcome::Exists: ++existing; break;
        case Outcome::Interrupted:
        case Outcome::NotStarted: ++stopped; break;
        // Enters no outcome counter, yet its message is still printed below, since failure does
        // not exclude it.
        case Outcome::CarvedUnopened: break;
        default: ++failed; break;
    }
    if (!record.warnings.empty()) ++warned;
    // quiet_ silences warnings only: they are still counted in warned, and failures are still
    // printed.
    if (!quiet_) {
        if (!record.warnings.empty()) {
            ClearProgress();
            for (const std::string& w : record.warnings) std::cerr << "pfsconv: warning: " << w << "\n";
        }
    }
    // Outputs left as they were are told in the summary, in one line
    // however many (a re-run leaves them all).
    const bool failure = record.outcome != Outcome::Converted && record.outcome != Outcome::NotADocument &&
                         record.outcome != Outcome::NotAFile && record.outcome != Outcome::Interrupted &&
                         record.outcome != Outcome::NotStarted && record.outcome != Outcome::Exists;
    if (failure) {
        ClearProgress();
        std::cerr << "pfsconv: " << record.message << "\n";
    }
    ++finished;
}

std::string Tally::Summary() const {
    // With 5 converted, 2 skipped of which 1 is an image, and none failed, this gives "5
    // converted, 2 skipped (not documents; 1 is a disk image or archive, whose documents --images
    // converts), 0 failed".
    std::string line = std::to_string(converted) + " converted, " + std::to_string(skipped) + " skipped (not documents";
    if (imagesSkipped > 0) {
        line += imagesSkipped == 1 ? "; 1 is a disk image or archive"
                                   : "; " + std::to_string(imagesSkipped) + " are disk images or archives";
        line += ", whose documents --images converts";
    }
    line += "), " + std::to_string(failed) + " failed";
    if (problems > 0) {
        line += "; " + std::to_string(problems) + (problems == 1 ? " part" : " parts") +
                " of disk images or archives could not be read, each said above";
    }
    if (existing == 1) line += "; 1 output exists and was left as it is (give --force to overwrite it)";
    if (existing > 1) {
        line += "; " + std::to_string(existing) +
                " outputs exist and were left as they are (give --force to overwrite them)";
    }
    return line;
}

void Tally::ClearProgress() {
    if (progressShown_) std::cerr << "\r\033[K";
    progressShown_ = false;
}

void Tally::Progress(bool last) {
    if (!progress_) return;
    const auto now = std::chrono::steady_clock::now();
    // The 100 ms limit holds only while a bar is on screen, so one erased for a message comes back
    // at the next call.
    if (!last && progressShown_ && now - lastProgress_ < std::chrono::milliseconds(100)) return;
    lastProgress_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    constexpr int kBar = 30;
    // Division rounds down: 7 of 20 gives 30 * 7 / 20 = 10 marks and 20 dots. An empty batch shows
    // a full bar, avoiding a division by zero.
    const int filled = total_ == 0 ? kBar : static_cast<int>(kBar * finished / total_);
    char line[160];
    std::snprintf(line, sizeof line, "\r\033[K[%s%s] %zu/%zu  %.1f/s  %zu failed", std::string(filled, '#').c_str(),
                  std::string(kBar - filled, '.').c_str(), finished, total_,
                  elapsed > 0 ? static_cast<double>(finished) / elapsed : 0.0, failed);
    std::cerr << line;
    if (last) std::cerr << "\n";
    std::cerr.flush();
    // The last bar was ended by a newline and must stay, so ClearProgress has nothing left to
    // erase.
    progressShown_ = !last;
}

}  // namespace pfsconv
