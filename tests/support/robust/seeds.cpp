/*
 * Builds the fuzz seeds in memory as pairs of file name and bytes, crossing every variant with
 * sample and pathological bodies. Module seeds put a plan in front of the document, host seeds a
 * single options byte. The names join variant, body and plan, and must stay distinct because they
 * become file names in one folder. Nothing here is random, so the same code gives the same corpus
 * again.
 */
#include "seeds.h"

#include "harness/module_harness.h"
#include "pathological.h"

namespace robust {
using pfstest::operator+;

namespace {

constexpr std::size_t kSampleBytes = 600;
constexpr std::size_t kPathologyBytes = 160;

// Maps a variant to a number from 0 to 6: docType 1 to 5 gives 0 to 4, First Choice 2.0 gives 5
// and 3.0 gives 6.
std::uint8_t TypeSelector(const Variant& v) {
    if (v.docType == 6) return v.fcVersion == '3' ? 6 : 5;
    return static_cast<std::uint8_t>(v.docType - 1);
}

struct NamedPlan {
    const char* name;
    pfsfuzz::PlanBytes plan;
};

// Later plans are copies of earlier ones with a few fields changed, so an edit to everyBreak also
// reaches the mutated and random plans.
std::vector<NamedPlan> SamplePlans() {
    std::vector<NamedPlan> plans;
    pfsfuzz::PlanBytes plain;
    plans.push_back({"plain", plain});

    pfsfuzz::PlanBytes everyBreak;
    everyBreak.breakMask = 0xFFFFFFFFu;
    everyBreak.snapshotMode = 1;
    everyBreak.snapshotAt = 2;
    everyBreak.restoreAfter = 3 | (1 << 6);  // two restores
    plans.push_back({"snapshot", everyBreak});

    pfsfuzz::PlanBytes mutated = everyBreak;
    mutated.snapshotMode = 2;
    const std::uint8_t mutations[12] = {10, 0, 0x1F, 14, 0, 0xFF, 12, 0, 0x60, 20, 0, 0x80};
    std::copy(std::begin(mutations), std::end(mutations), mutated.mutations);
    plans.push_back({"mutated", mutated});

    pfsfuzz::PlanBytes random = mutated;
    random.snapshotMode = 3;
    random.snapshotAt = 1;
    plans.push_back({"random", random});

    pfsfuzz::PlanBytes faulty;
    faulty.breakMask = 0x55555555u;
    faulty.flags = 0x01 | 0x02 | 0x80;  // global break count, high bits, snapshot inside a break
    faulty.snapshotMode = 1;
    faulty.snapshotAt = 3;
    faulty.restoreAfter = 2;
    faulty.faults = 0x03;  // short reads
    faulty.faultAt = 6;
    plans.push_back({"short-reads", faulty});

    pfsfuzz::PlanBytes failing;
    failing.breakMask = 0x0F0F0F0Fu;
    failing.flags = 0x04 | 0x08;  // open twice, no filter information
    failing.faults = 0x01 | 0x04 | 0x40;  // a read fails, a seek fails, Tell lies
    failing.faultAt = 2;
    plans.push_back({"failing-file", failing});
    return plans;
}

// Options bytes that vary every field from one seed to the next.
std::uint8_t Next(std::uint8_t& options) {
    // The step is odd, so all 256 values come up before one repeats: 0x25, 0x4A, 0x6F and so on,
    // with the seventh wrapping from 0x103 to 0x03.
    options = static_cast<std::uint8_t>(options + 0x25);
    return options;
}

}  // namespace

std::vector<Seed> ModuleSeeds() {
    std::vector<Seed> seeds;
    for (const Variant& v : Variants()) {
        const Bytes sample = SampleDocument(v, kSampleBytes);
        // Taken by value, since the selector is filled in for each variant.
        for (NamedPlan np : SamplePlans()) {
            np.plan.typeSelector = TypeSelector(v);
            seeds.push_back({std::string(v.name) + "-sample-" + np.name,
                             pfsfuzz::MakeModuleInput(np.plan, sample)});
        }
        pfsfuzz::PlanBytes stops;
        stops.typeSelector = TypeSelector(v);
        stops.breakMask = 0xFFFFFFFFu;
        for (const Pathology& p : Pathologies()) {
            Bytes body = p.make(v, kPathologyBytes);
            // Pathological bodies come without the end-of-text byte, so it is added before the
            // document is built.
            body.push_back(0x0E);
            seeds.push_back({std::string(v.name) + "-" + p.name,
                             pfsfuzz::MakeModuleInput(stops, MakeDocument(v, body, false))});
        }
        // The widest margins make every line end measure as far as it can.
        for (const Pathology& p : Pathologies()) {
            // The name is a char pointer; wrapping it in a string compares the text instead of the
            // address.
            if (std::string(p.name) != "words-over-line-ends") continue;
            Bytes body = p.make(v, kPathologyBytes);
            body.push_back(0x0E);
            seeds.push_back({std::string(v.name) + "-" + p.name + "-wide",
                             pfsfuzz::MakeModuleInput(stops, MakeDocument(v, body, false, true))});
        }
    }
    return seeds;
}

std::vector<Seed> HostSeeds() {
    std::vector<Seed> seeds;
    // Runs on across all variants, so adding a variant or pathology shifts the options byte of
    // every seed after it.
    std::uint8_t options = 0;
    for (const Variant& v : Variants()) {
        seeds.push_back({std::string(v.name) + "-sample",
                         Bytes{Next(options)} + SampleDocument(v, kSampleBytes)});
        // Unlike the module seeds, these carry header and footer lines, and no end-of-text byte is
        // added here.
        for (const Pathology& p : Pathologies()) {
            seeds.push_back({std::string(v.name) + "-" + p.name,
                             Bytes{Next(options)} + MakeDocument(v, p.make(v, kPathologyBytes), true)});
        }
    }
    return seeds;
}

}  // namespace robust
