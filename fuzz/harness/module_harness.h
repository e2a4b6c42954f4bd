// Drives the module through its entry points with a hostile host: the
// input chooses the host's type id, which breaks it answers with "stop",
// whether and where it takes and restores snapshots, what SaveArea it hands
// back, how its file misbehaves, and the document itself.  Every run is
// bounded: a document that needs more reads, callbacks or file bytes than a
// generous linear bound is a finding, and so is any broken promise of the
// interface (a callback argument outside its values, a read that stopped
// without progress, a resumed read that differs from the original).
//
// The same code runs under libFuzzer (fuzz/module_fuzz.cpp) and in the
// ordinary tests, which replay every kept input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pfsfuzz {

// A broken promise, with what was broken.
struct Finding : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The first kPlanSize bytes of an input are the host's plan, the rest the
// document.  Shorter inputs are padded with zero bytes.
inline constexpr std::size_t kPlanSize = 24;

struct ModuleRunStats {
    int opens = 0;
    int reads = 0;
    int restores = 0;
    std::uint64_t callbacks = 0;
    std::uint64_t bytesHandedOut = 0;
    bool opened = false;
    bool ended = false;  // the last segment ended the document
};

// Runs one input; throws Finding when a promise is broken.
ModuleRunStats RunModuleInput(const std::uint8_t* data, std::size_t size);

// Builds an input from a plan and a document, for seeds and tests.
struct PlanBytes {
    std::uint8_t typeSelector = 0;     // index into the host's type ids
    std::uint32_t breakMask = 0;       // bit i: the i-th break answers 1
    std::uint8_t flags = 0;            // see module_harness.cpp
    std::uint8_t snapshotMode = 0;     // 0 none, 1 valid, 2 mutated, 3 random
    std::uint8_t snapshotAt = 0;       // after which read the snapshot is taken
    std::uint8_t restoreAfter = 0;     // reads between snapshot and restore
    std::uint8_t faults = 0;           // host file faults, see module_harness.cpp
    std::uint8_t faultAt = 0;
    std::uint8_t callbackMask = 0xFF;  // which groups of callbacks are installed
    std::uint8_t mutations[12] = {};   // (offset low, offset high, value) x 4
};
std::vector<std::uint8_t> MakeModuleInput(const PlanBytes& plan,
                                          const std::vector<std::uint8_t>& document);

}  // namespace pfsfuzz
