// The byte read of the buffered reader against a plain loop over the same
// bytes in memory.  Each loop adds up every byte, so none can be skipped;
// the ratios are printed after the run.
//
// Flag besides Google Benchmark's: --doc_mb=N (document size in MB, default 64).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "documents.h"
#include "io/bufferedfile.h"
#include "ratioreport.h"
#include "spanfile.h"

namespace pfsbench {
namespace {

std::size_t g_bodyBytes = std::size_t{64} << 20;

const std::vector<std::uint8_t>& Document() {
    return CachedDocument(*FindVariant("DocType1"), g_bodyBytes);
}

// Every byte through GetByte until the end-of-file value.
void BM_GetByte(benchmark::State& state) {
    const std::vector<std::uint8_t>& doc = Document();
    for (auto _ : state) {
        SpanFile file(doc.data(), doc.size());
        BufferedFile* bf = pfs::CreateBufferedFile(file.Host());
        if (bf == nullptr) {
            state.SkipWithError("no memory for the BufferedFile");
            return;
        }
        std::uint64_t sum = 0;
        for (std::uint16_t b = pfs::GetByte(bf); b != pfs::kEndOfFile; b = pfs::GetByte(bf)) sum += b;
        pfs::FreeBufferedFile(bf);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(doc.size()) * state.iterations());
}

// Every byte again, but taken from the window through locals, as a reader
// does that copies the cursor and the count of unread bytes once per run
// and writes them back before it calls anything that reads the file.
void BM_WindowRun(benchmark::State& state) {
    const std::vector<std::uint8_t>& doc = Document();
    for (auto _ : state) {
        SpanFile file(doc.data(), doc.size());
        BufferedFile* bf = pfs::CreateBufferedFile(file.Host());
        if (bf == nullptr) {
            state.SkipWithError("no memory for the BufferedFile");
            return;
        }
        std::uint64_t sum = 0;
        for (;;) {
            if (bf->unread > 0) {
                const std::uint8_t* p = bf->cursor;
                const std::uint8_t* const end = p + bf->unread;
                while (p != end) {
                    sum += *p++;
                    benchmark::DoNotOptimize(sum);   // byte by byte, as PlainLoop
                }
                bf->cursor += bf->unread;
                bf->unread = 0;
            }
            const std::uint16_t b = pfs::GetByte(bf);
            if (b == pfs::kEndOfFile) break;
            sum += b;
        }
        pfs::FreeBufferedFile(bf);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(doc.size()) * state.iterations());
}

// The same bytes from memory, one byte at a time: a load and an add.
void BM_PlainLoop(benchmark::State& state) {
    const std::vector<std::uint8_t>& doc = Document();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        const std::uint8_t* p = doc.data();
        const std::size_t n = doc.size();
        for (std::size_t i = 0; i < n; ++i) {
            sum += p[i];
            benchmark::DoNotOptimize(sum);   // keeps the loop byte by byte
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(doc.size()) * state.iterations());
}

// The same sum with the compiler free to use vector instructions: what the
// memory system gives, for scale.
void BM_PlainLoopVectorised(benchmark::State& state) {
    const std::vector<std::uint8_t>& doc = Document();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::uint8_t b : doc) sum += b;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(doc.size()) * state.iterations());
}

}  // namespace
}  // namespace pfsbench

int main(int argc, char** argv) {
    using namespace pfsbench;
    g_bodyBytes = TakeDocBytes(argc, argv);
    if (g_bodyBytes == 0) return 2;

    benchmark::RegisterBenchmark("ByteRead/PlainLoop", BM_PlainLoop)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ByteRead/GetByte", BM_GetByte)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ByteRead/WindowRun", BM_WindowRun)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ByteRead/PlainLoopVectorised", BM_PlainLoopVectorised)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // No fixed target for these: they show what the byte read costs over
    // the bare load it stands for.
    PrintRatios(reporter, "Byte read / plain loop over the same bytes",
                {{"GetByte/PlainLoop", "ByteRead/GetByte", "ByteRead/PlainLoop"},
                 {"WindowRun/PlainLoop", "ByteRead/WindowRun", "ByteRead/PlainLoop"},
                 {"GetByte/Vectorised", "ByteRead/GetByte", "ByteRead/PlainLoopVectorised"}},
                0.0);
    benchmark::Shutdown();
    return reporter.AnyError() ? 1 : 0;
}
