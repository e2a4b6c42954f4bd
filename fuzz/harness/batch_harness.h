// Drives what the batch makes of names it is given: the list of
// --files-from, read line by line, and the place and file name of each
// listed path's output for every way inputs are given and every format.
// The first byte chooses the length of a tree's path before the names
// found in it; the rest is the list.  Whatever the bytes, the paths read
// are the list's lines (a "\r" before the line end dropped, empty lines
// passed over) up to the first line that is no path, which the message
// names; and no output place climbs out of the output directory: its
// components are names, never "", "." or "..", and hold no slash.
//
// The same code runs under libFuzzer (fuzz/batch_fuzz.cpp) and in the
// ordinary tests (tests/cli/batch), which replay every kept input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "harness/module_harness.h"  // Finding

namespace pfsfuzz {

void RunBatchNamesInput(const std::uint8_t* data, std::size_t size);

}  // namespace pfsfuzz
