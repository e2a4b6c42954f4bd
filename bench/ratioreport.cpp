/*
 * Keeps benchmark results by name while the library runs, then prints them as tables of ratios,
 * and takes the benches' own flags off the command line. The flag helpers belong before
 * benchmark::Initialize, because they remove what they recognise from argv. The reporter has to
 * see the runs before a table is printed, since the printers only look up what it stored. A lookup
 * answers -1 when it has no value, and the printers return how many rows missed the target.
 */
#include "ratioreport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace pfsbench {

namespace {

double Nanoseconds(const benchmark::BenchmarkReporter::Run& run) {
    // The adjusted time is in the run's own unit, so dividing by the multiplier gives seconds: 64
    // ms is 64 / 1e3 * 1e9 = 6.4e7 ns. Benchmarks registered with different units can then be
    // divided by each other.
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
}

}  // namespace

RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // The function name leaves out suffixes such as the iteration count, so a row can use the
        // name given at registration.
        const std::string& name = run.run_name.function_name;
        if (run.error_occurred) {
            anyError_ = true;
            times_[name] = -1.0;
            continue;
        }
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // Without a median the latest plain run wins. Once a median is stored, later plain runs no
        // longer replace it, and other aggregates such as the mean are passed over.
        if (median || (run.run_type != Run::RT_Aggregate && !fromMedian_[name])) {
            times_[name] = Nanoseconds(run);
            for (const auto& [key, value] : run.counters) counters_[name][key] = value.value;
            if (median) fromMedian_[name] = true;
        }
    }
}

double RatioReporter::Counter(const std::string& name, const std::string& counter) const {
    const auto it = counters_.find(name);
    if (it == counters_.end()) return -1.0;
    const auto c = it->second.find(counter);
    return c == it->second.end() ? -1.0 : c->second;
}

double RatioReporter::Time(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? -1.0 : it->second;
}

namespace {

// A table's title, with its target when it has one (target > 0).
void PrintTitle(const std::string& title, double target) {
    if (target > 0.0) {
        std::printf("\n%s (target: at most %.2f)\n", title.c_str(), target);
    } else {
        std::printf("\n%s\n", title.c_str());
    }
}

// One row of a table; answers 1 when the ratio exceeds the target.
int PrintRatioLine(const std::string& label, double ratio, double target) {
    if (target <= 0.0) {
        std::printf("  %-22s  %7.2f\n", label.c_str(), ratio);
        return 0;
    }
    // The unrounded ratio is compared, so 1.254 against 1.25 prints as 1.25 and still counts as
    // MISSED.
    const bool met = ratio <= target;
    std::printf("  %-22s  %7.2f  %s\n", label.c_str(), ratio, met ? "met" : "MISSED");
    return met ? 0 : 1;
}

}  // namespace

int PrintRatios(const RatioReporter& reporter, const std::string& title,
                const std::vector<RatioRow>& rows, double target) {
    int missed = 0;
    PrintTitle(title, target);
    for (const RatioRow& row : rows) {
        const double num = reporter.Time(row.numerator);
        const double den = reporter.Time(row.denominator);
        // A time of -1 stands for a failed run as well as an absent one, so Ran decides whether
        // the row is dropped or shown as not measured.
        if (num < 0.0 && den < 0.0 && !reporter.Ran(row.numerator) && !reporter.Ran(row.denominator)) {
            continue;   // left out by a filter
        }
        if (num <= 0.0 || den <= 0.0) {
            std::printf("  %-22s  not measured\n", row.label.c_str());
            continue;
        }
        missed += PrintRatioLine(row.label, num / den, target);
    }
    std::fflush(stdout);
    return missed;
}

int PrintCounterRatios(const RatioReporter& reporter, const std::string& title,
                       const std::vector<RatioRow>& rows, const std::string& counter, double target) {
    int missed = 0;
    PrintTitle(title, target);
    for (const RatioRow& row : rows) {
        if (!reporter.Ran(row.numerator)) continue;   // left out by a filter
        const double ratio = reporter.Counter(row.numerator, counter);
        if (ratio <= 0.0) {
            std::printf("  %-22s  not measured\n", row.label.c_str());
            continue;
        }
        missed += PrintRatioLine(row.label, ratio, target);
    }
    std::fflush(stdout);
    return missed;
}

std::string TakeFlag(int& argc, char** argv, const std::string& name, const std::string& fallback) {
    const std::string prefix = "--" + name + "=";
    std::string value = fallback;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            value = argv[i] + prefix.size();
        } else {
            // Kept arguments move down over the removed ones; out never passes i, so no unread
            // argument is overwritten. When a flag is repeated, the last one wins.
            argv[out++] = argv[i];
        }
    }
    argc = out;
    argv[argc] = nullptr;
    return value;
}

std::size_t TakeDocBytes(int& argc, char** argv) {
    const std::string docMb = TakeFlag(argc, argv, "doc_mb", "64");
    const double mb = std::atof(docMb.c_str());
    // Written as a negation so that NaN is refused too. Text that is no number reads as 0 and is
    // refused, while fractions pass: 0.5 gives 524288 bytes.
    if (!(mb > 0.0) || mb > 1024.0) {
        std::fprintf(stderr, "--doc_mb=%s is not a size between 0 and 1024 (MB); give e.g. --doc_mb=64\n",
                     docMb.c_str());
        return 0;
    }
    return static_cast<std::size_t>(mb * 1024.0 * 1024.0);
}

}  // namespace pfsbench
