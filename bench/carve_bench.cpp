// Carving an image's bytes: the scan of a range of noise at every 512-byte
// sector boundary (what unallocated space or an image with no file system
// mostly is), read from memory and from a file through the page cache, and
// the same noise with a document planted every megabyte, each measured by
// the module's reading of its text and handed on, and the worst case: a
// document cut before its end-of-text byte at the start of a range of
// zeros, which the module reads to the range's end.
//
// Flags besides Google Benchmark's: --image_mb=N (the range's size in MB,
// default 256).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/containers/carve.h"
#include "pfshost/input.h"
#include "ratioreport.h"

namespace {

std::size_t g_imageBytes = std::size_t{256} << 20;
std::vector<std::uint8_t> g_noise, g_planted, g_unended;
std::string g_noiseFile;

std::vector<std::uint8_t> Noise(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t state = 0x9E3779B9u;
    for (std::uint8_t& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

class Counter final : public pfshost::ContainerVisitor {
public:
    bool Entry(const pfshost::SourceOrigin&, pfshost::Input&) override {
        ++entries;
        return true;
    }
    void Problem(const pfshost::ContainerProblem&) override { ++problems; }
    std::uint64_t entries = 0, problems = 0;
};

void Carve(benchmark::State& state, pfshost::Input& image) {
    const pfshost::ByteRange range{0, image.Size()};
    pfshost::SourceOrigin origin;
    origin.levels = {{"bench.img", "raw", ""}};
    Counter counter;
    for (auto _ : state) {
        counter = Counter();
        pfshost::CarveRanges(image, {&range, 1}, 512, origin, counter);
    }
    state.counters["documents"] = static_cast<double>(counter.entries);
    state.SetBytesProcessed(static_cast<std::int64_t>(image.Size()) * state.iterations());
}

void BM_NoiseInMemory(benchmark::State& state) {
    pfshost::BytesInput image(g_noise);
    Carve(state, image);
}

void BM_NoiseFromFile(benchmark::State& state) {
    const int fd = ::open(g_noiseFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        state.SkipWithError(("cannot open " + g_noiseFile).c_str());
        return;
    }
    pfshost::DescriptorInput image(fd, g_noise.size(), g_noiseFile);
    Carve(state, image);
}

void BM_DocumentEveryMegabyte(benchmark::State& state) {
    pfshost::BytesInput image(g_planted);
    Carve(state, image);
}

void BM_UnendedInZeros(benchmark::State& state) {
    pfshost::BytesInput image(g_unended);
    Carve(state, image);
}

std::vector<std::uint8_t> Sample(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The noise with the sample document at the start of every megabyte.
std::vector<std::uint8_t> Planted(const std::vector<std::uint8_t>& doc) {
    std::vector<std::uint8_t> bytes = g_noise;
    for (std::size_t at = 0; !doc.empty() && at + doc.size() <= bytes.size(); at += std::size_t{1} << 20)
        std::copy(doc.begin(), doc.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// Zeros with the sample, less its end-of-text byte, at the start.
std::vector<std::uint8_t> Unended(const std::vector<std::uint8_t>& doc) {
    std::vector<std::uint8_t> bytes(g_imageBytes, 0);
    if (doc.size() > 1 && doc.size() <= bytes.size()) std::copy(doc.begin(), doc.end() - 1, bytes.begin());
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mb = pfsbench::TakeFlag(argc, argv, "image_mb", "256");
    const double size = std::atof(mb.c_str());
    if (!(size > 0.0) || size > 4096.0) {
        std::fprintf(stderr, "--image_mb=%s is not a size between 0 and 4096 (MB); give e.g. --image_mb=256\n",
                     mb.c_str());
        return 2;
    }
    g_imageBytes = static_cast<std::size_t>(size * 1024.0 * 1024.0);
    g_noise = Noise(g_imageBytes);
    const std::vector<std::uint8_t> sample = Sample(PFS_BENCH_SAMPLE);
    g_planted = Planted(sample);
    g_unended = Unended(sample);
    const char* tmp = std::getenv("TMPDIR");
    g_noiseFile = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pfs_bench_carve." +
                  std::to_string(::getpid()) + ".img";
    {
        std::ofstream out(g_noiseFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(g_noise.data()), static_cast<std::streamsize>(g_noise.size()));
        if (!out) {
            std::fprintf(stderr, "pfs_bench_carve: cannot write %s; free space in TMPDIR or set it elsewhere\n",
                         g_noiseFile.c_str());
            std::remove(g_noiseFile.c_str());
            return 1;
        }
    }
    benchmark::RegisterBenchmark("Carve/noise_in_memory", BM_NoiseInMemory)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Carve/noise_from_file", BM_NoiseFromFile)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Carve/sample_every_mb", BM_DocumentEveryMegabyte)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Carve/unended_in_zeros", BM_UnendedInZeros)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::remove(g_noiseFile.c_str());
    return 0;
}
