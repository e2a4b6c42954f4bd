// Drives the host pipeline: document bytes through the host library into
// every output format.  The first byte chooses the conversion options, the
// rest is the document.  Whatever the bytes, every conversion answers a
// status with a message naming the document, framed outputs (HTML, JSON,
// ODT) are never empty, text outputs are valid UTF-8, converting again gives the same
// bytes, a package written into a pipe is the one written into a file, and
// the document read from a pipe (through the input's temporary file) fails
// only with a message naming it.  The same code runs under libFuzzer
// (fuzz/host_fuzz.cpp) and in the ordinary tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "harness/module_harness.h"  // Finding

namespace pfsfuzz {

// modulePath: the filter module the host loads.
void RunHostInput(const std::uint8_t* data, std::size_t size, const std::string& modulePath);

}  // namespace pfsfuzz
