// Whole conversions through the shared module with a host that only counts,
// one large document of each variant, side by side with the floor: the same
// document read through the same host file with one indirect call per byte
// and nothing else.  The ratio module / floor is printed after the run.
//
// Flags besides Google Benchmark's: --doc_mb=N (body size in MB, default
// 64), --pair_runs=N (alternations of floor and module for the ratio,
// default 5), --allow_unfinished=1 (a conversion that never reaches the end
// of the document is reported but does not fail the run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "countinghost.h"
#include "documents.h"
#include "module.h"
#include "ratioreport.h"
#include "sentcalls.h"
#include "spanfile.h"

namespace pfsbench {
namespace {

Module g_module;
std::size_t g_bodyBytes = std::size_t{64} << 20;

// One conversion as a host drives it, from VwAllocProc to VwFreeProc, the
// host's callbacks installed by install(proc), which count into counts.
// Answers false when the module did not reach the end of the document.
template <typename Install>
bool Drive(const std::vector<std::uint8_t>& doc, std::int16_t typeId, Install install, Counts& counts) {
    const Module& m = g_module;
    SpanFile file(doc.data(), doc.size());
    ProcData* proc = m.allocProc();
    if (proc == nullptr) return false;
    BufferedFile* bf = nullptr;
    m.localUp(file.Host(), &bf, proc);
    if (bf == nullptr) {
        m.freeProc(proc);
        return false;
    }
    install(proc);
    bool opened = m.streamOpen(bf, typeId, nullptr, nullptr, proc) == 0;
    if (opened) {
        m.streamSection(bf, proc);
        // The host never asks to stop, so one read converts the document; a
        // read that sends no text at all means the reader gets no further.
        while (!counts.ended) {
            const std::uint64_t before = counts.chars + counts.typedChars + counts.paragraphs;
            m.streamRead(bf, proc);
            if (!counts.ended && counts.chars + counts.typedChars + counts.paragraphs == before) break;
        }
    }
    HostFile* host = nullptr;
    m.localDown(bf, &host);
    m.freeProc(proc);
    return opened && counts.ended;
}

// A conversion with the host that only counts.
bool Convert(const std::vector<std::uint8_t>& doc, std::int16_t typeId, Counts& counts) {
    return Drive(doc, typeId, [&](ProcData* proc) { InstallCountingHost(g_module, proc, &counts); }, counts);
}

// Every call of one conversion, kept (empty when it did not reach the end).
SentCalls KeepSentCalls(const std::vector<std::uint8_t>& doc, std::int16_t typeId) {
    SentCalls sent;
    const bool ended =
        Drive(doc, typeId, [&](ProcData* proc) { InstallKeepingHost(g_module, proc, &sent); }, sent.counts);
    if (!ended) sent = SentCalls{};
    return sent;
}

// The floor: every byte of the document fetched from the host file in
// windows of the module's size and handed to the host's character callback.
void ReadFloor(const std::vector<std::uint8_t>& doc, SoPutCharRtn putChar, Counts& counts) {
    SpanFile file(doc.data(), doc.size());
    HostFile* host = file.Host();
    std::uint32_t u1 = 0, u2 = 0;
    SplitPointer(&counts, u1, u2);
    // The compiler must not see which function this is.
    benchmark::DoNotOptimize(putChar);
    std::uint8_t window[2048];
    std::uint32_t got = 0;
    host->Seek(host, 0, 0);
    while (host->Read(host, window, sizeof window, &got) == 0 && got > 0) {
        for (std::uint32_t i = 0; i < got; ++i) putChar(window[i], u1, u2);
    }
}

void SetCounters(benchmark::State& state, const Counts& c, std::size_t size, std::int64_t runs) {
    state.SetBytesProcessed(static_cast<std::int64_t>(size) * runs);
    const double n = static_cast<double>(runs);
    state.counters["calls_per_byte"] =
        benchmark::Counter(static_cast<double>(c.Calls()) / n / static_cast<double>(size));
    state.counters["attr_calls_per_kb"] =
        benchmark::Counter(static_cast<double>(c.attrs) / n / static_cast<double>(size) * 1024.0);
    state.counters["paragraphs"] = benchmark::Counter(static_cast<double>(c.paragraphs) / n);
}

void BM_Module(benchmark::State& state, const Variant* v) {
    const std::vector<std::uint8_t>& doc = CachedDocument(*v, g_bodyBytes);
    Counts total;
    for (auto _ : state) {
        Counts counts;
        if (!Convert(doc, v->typeId, counts)) {
            state.SkipWithError("the module did not reach the end of the document");
            return;
        }
        total.chars += counts.chars;
        total.typedChars += counts.typedChars;
        total.attrs += counts.attrs;
        total.paragraphs += counts.paragraphs;
        total.other += counts.other;
    }
    SetCounters(state, total, doc.size(), state.iterations());
}

void BM_Floor(benchmark::State& state, const Variant* v) {
    const std::vector<std::uint8_t>& doc = CachedDocument(*v, g_bodyBytes);
    Counts total;
    for (auto _ : state) {
        ReadFloor(doc, &counting::PutChar, total);
    }
    benchmark::DoNotOptimize(total.chars);
    SetCounters(state, total, doc.size(), state.iterations());
}

// The floor, what the module sends made again (SendAgain) and the module
// in turn on the same document, each timed on its own; the ratios of their
// fastest runs.  Taking the fastest of several alternations keeps the
// ratios steady on a machine that others share.  sent_ratio is the least
// module / floor that a reader making these calls could reach; module_sent
// what the module's own reading costs on top of them.
void RunPair(benchmark::State& state, const std::vector<std::uint8_t>& doc, std::int16_t typeId) {
    using Clock = std::chrono::steady_clock;
    const SentCalls sent = KeepSentCalls(doc, typeId);
    if (!sent.counts.ended) {
        state.SkipWithError("the module did not reach the end of the document");
        return;
    }
    double bestFloor = 1e300, bestSent = 1e300, bestModule = 1e300;
    for (auto _ : state) {
        Counts floorCounts, sentCounts, moduleCounts;
        const Clock::time_point t0 = Clock::now();
        ReadFloor(doc, &counting::PutChar, floorCounts);
        const Clock::time_point t1 = Clock::now();
        SendAgain(doc, sent, sentCounts);
        const Clock::time_point t2 = Clock::now();
        const bool ended = Convert(doc, typeId, moduleCounts);
        const Clock::time_point t3 = Clock::now();
        if (!ended || moduleCounts.Calls() != sentCounts.Calls() || moduleCounts.chars != sentCounts.chars) {
            state.SkipWithError(ended ? "the calls made again are not the module's" :
                                        "the module did not reach the end of the document");
            return;
        }
        benchmark::DoNotOptimize(floorCounts.chars);
        bestFloor = std::min(bestFloor, std::chrono::duration<double>(t1 - t0).count());
        bestSent = std::min(bestSent, std::chrono::duration<double>(t2 - t1).count());
        bestModule = std::min(bestModule, std::chrono::duration<double>(t3 - t2).count());
    }
    state.counters["floor_ms"] = benchmark::Counter(bestFloor * 1e3);
    state.counters["sent_ms"] = benchmark::Counter(bestSent * 1e3);
    state.counters["module_ms"] = benchmark::Counter(bestModule * 1e3);
    state.counters["ratio"] = benchmark::Counter(bestModule / bestFloor);
    state.counters["sent_ratio"] = benchmark::Counter(bestSent / bestFloor);
    state.counters["module_sent"] = benchmark::Counter(bestModule / bestSent);
}

void BM_Pair(benchmark::State& state, const Variant* v) {
    RunPair(state, CachedDocument(*v, g_bodyBytes), v->typeId);
}

// The DocType 1 document without attributes: how much of the distance to
// the floor the attributes make.
void BM_PairPlain(benchmark::State& state) {
    static const std::vector<std::uint8_t> doc = BuildPlainWriteDocument(g_bodyBytes);
    RunPair(state, doc, 1012);
}

}  // namespace
}  // namespace pfsbench

int main(int argc, char** argv) {
    using namespace pfsbench;
    const bool allowUnfinished = TakeFlag(argc, argv, "allow_unfinished", "0") != "0";
    const int pairRuns = std::atoi(TakeFlag(argc, argv, "pair_runs", "5").c_str());
    if (pairRuns < 1 || pairRuns > 1000) {
        std::fprintf(stderr, "--pair_runs must be a number from 1 to 1000; give e.g. --pair_runs=5\n");
        return 2;
    }
    g_bodyBytes = TakeDocBytes(argc, argv);
    if (g_bodyBytes == 0) return 2;

    std::string error;
    if (!LoadModule(g_module, error)) {
        std::fprintf(stderr, "pfs_bench_convert: %s\n", error.c_str());
        return 2;
    }

    std::vector<RatioRow> rows;
    for (const Variant& v : Variants()) {
        const std::string floorName = "Floor/" + std::string(v.name);
        const std::string moduleName = "Module/" + std::string(v.name);
        benchmark::RegisterBenchmark(floorName.c_str(), BM_Floor, &v)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(moduleName.c_str(), BM_Module, &v)->Unit(benchmark::kMillisecond);
        rows.push_back({std::string(v.name), moduleName, floorName});
    }
    std::vector<RatioRow> pairs;
    for (const Variant& v : Variants()) {
        const std::string pairName = "Pair/" + std::string(v.name);
        benchmark::RegisterBenchmark(pairName.c_str(), BM_Pair, &v)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(pairRuns);
        pairs.push_back({std::string(v.name), pairName, ""});
    }
    benchmark::RegisterBenchmark("Pair/DocType1NoAttributes", BM_PairPlain)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(pairRuns);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    std::printf("module: %s\nbody size: %.2f MB per document\n", g_module.path.c_str(),
                static_cast<double>(g_bodyBytes) / (1024.0 * 1024.0));
    std::fflush(stdout);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter, "Module with a counting host / floor, from the runs above", rows, 0.0);
    PrintCounterRatios(reporter, "Module with a counting host / floor, fastest of alternate runs", pairs,
                       "ratio", 1.25);
    PrintCounterRatios(reporter,
                       "What the module sends made again by a loop over the kept calls / floor: "
                       "the least module / floor for these calls",
                       pairs, "sent_ratio", 0.0);
    PrintCounterRatios(reporter, "Module / what it sends made again: the module's own reading", pairs,
                       "module_sent", 0.0);
    PrintCounterRatios(reporter, "For comparison, the DocType1 document without attributes",
                       {{"DocType1NoAttributes", "Pair/DocType1NoAttributes", ""}}, "ratio", 1.5);
    benchmark::Shutdown();
    if (reporter.AnyError() && !allowUnfinished) {
        std::fprintf(stderr,
                     "pfs_bench_convert: a conversion did not reach the end of its document "
                     "(see the errors above); the module's readers fail on generated documents\n");
        return 1;
    }
    return 0;
}
