// The host's writers on one generated document: each format converted
// through the host library (module, assembler, writer) into a file, so
// that the OpenDocument writers, which hold their text until their
// styles are known and deflate their package, and the EPUB writer are
// measured beside the text path.  The ratios format / text are printed
// after the run (target for Markdown and HTML: at most 1.3; for odt, fodt
// and epub: at most 2, half the text path's speed).
//
// Flags besides Google Benchmark's: --doc_mb=N (body size in MB, default
// 64), --variant=NAME (default DocType1).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "documents.h"
#include "pfshost/convert.h"
#include "ratioreport.h"

namespace pfsbench {
namespace {

std::size_t g_bodyBytes = std::size_t{64} << 20;
const Variant* g_variant = nullptr;
std::string g_output;

void BM_Convert(benchmark::State& state, pfshost::Format format) {
    const std::vector<std::uint8_t>& doc = CachedDocument(*g_variant, g_bodyBytes);
    pfshost::ConvertOptions options;
    options.format = format;
    const char* module = std::getenv("PFSFILTER_MODULE");
    options.modulePath = module != nullptr ? module : PFS_BENCH_DEFAULT_MODULE;
    for (auto _ : state) {
        std::ofstream out(g_output, std::ios::binary | std::ios::trunc);
        const pfshost::ConvertResult r = pfshost::ConvertBytes(doc, "bench.pfs", out, options);
        out.close();
        if (!r.Ok() || !out) {
            state.SkipWithError(r.message.empty() ? "the output could not be written" : r.message.c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(doc.size()) * state.iterations());
}

}  // namespace
}  // namespace pfsbench

int main(int argc, char** argv) {
    using namespace pfsbench;
    const std::string variant = TakeFlag(argc, argv, "variant", "DocType1");
    g_bodyBytes = TakeDocBytes(argc, argv);
    if (g_bodyBytes == 0) return 2;
    g_variant = FindVariant(variant);
    if (g_variant == nullptr) {
        std::fprintf(stderr, "--variant=%s names no variant; give e.g. --variant=DocType1\n", variant.c_str());
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    g_output = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pfs_bench_writers.out";

    const std::pair<const char*, pfshost::Format> formats[] = {
        {"text", pfshost::Format::Text}, {"markdown", pfshost::Format::Markdown},
        {"html", pfshost::Format::Html}, {"odt", pfshost::Format::Odt},
        {"fodt", pfshost::Format::Fodt}, {"epub", pfshost::Format::Epub},
    };
    std::vector<RatioRow> streamed, rows;
    for (const auto& [name, format] : formats) {
        const std::string bench = "Writer/" + std::string(name);
        benchmark::RegisterBenchmark(bench.c_str(), BM_Convert, format)->Unit(benchmark::kMillisecond);
        if (format == pfshost::Format::Text) continue;
        const bool streams = format == pfshost::Format::Markdown || format == pfshost::Format::Html;
        (streams ? streamed : rows).push_back({std::string(name) + " / text", bench, "Writer/text"});
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::remove(g_output.c_str());
    PrintRatios(reporter, "Markdown and HTML / text, whole conversions through the host", streamed, 1.3);
    PrintRatios(reporter, "OpenDocument and EPUB / text, whole conversions through the host", rows, 2.0);
    if (reporter.AnyError()) {
        std::fprintf(stderr, "pfs_bench_writers: a conversion failed (see the errors above)\n");
        return 1;
    }
    return 0;
}
