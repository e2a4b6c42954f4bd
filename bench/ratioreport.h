// Ratios between benchmarks of one run: a reporter that prints as the
// console reporter does and keeps each benchmark's time per iteration, and
// a table of pairs printed after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace pfsbench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only when the output is a terminal.
    RatioReporter();
    void ReportRuns(const std::vector<Run>& runs) override;

    // Real time per iteration in nanoseconds (the median when repeated);
    // negative when the benchmark did not run or reported an error.
    double Time(const std::string& name) const;
    // A user counter of that benchmark (the median when repeated); negative
    // when absent.
    double Counter(const std::string& name, const std::string& counter) const;
    bool Ran(const std::string& name) const { return times_.count(name) != 0; }
    bool AnyError() const { return anyError_; }

private:
    std::map<std::string, double> times_;
    std::map<std::string, bool> fromMedian_;
    std::map<std::string, std::map<std::string, double>> counters_;
    bool anyError_ = false;
};

struct RatioRow {
    std::string label;
    std::string numerator;    // benchmark names
    std::string denominator;
};

// Prints numerator time / denominator time for each row that ran, with the
// target the ratio must not exceed (none when target is 0).  Answers the
// number of rows that exceeded it.
int PrintRatios(const RatioReporter& reporter, const std::string& title,
                const std::vector<RatioRow>& rows, double target);

// The same for ratios that benchmarks measured themselves and reported in
// a counter: each row's numerator names the benchmark, its denominator is
// unused.
int PrintCounterRatios(const RatioReporter& reporter, const std::string& title,
                       const std::vector<RatioRow>& rows, const std::string& counter, double target);

// Takes "--name=value" out of argv; answers value or fallback.
std::string TakeFlag(int& argc, char** argv, const std::string& name, const std::string& fallback);

// Takes --doc_mb=N (default 64) out of argv: the body size in bytes, or 0
// with a message on standard error when N is no size from 0 to 1024 MB.
std::size_t TakeDocBytes(int& argc, char** argv);

}  // namespace pfsbench
