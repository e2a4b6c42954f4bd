// Drives the container walker over bytes as a file: written to a fresh
// temporary file and walked as an image or archive (nested levels, deleted
// files and all), every entry's content read whole in pieces.  Whatever the
// bytes, the walk ends; no read hands more than was asked or reads past the
// size the entry states; every problem says something; and no part of an
// entry's output tree climbs out of its folder (no "", "." or "..", no
// slash).
//
// The same code runs under libFuzzer (fuzz/container_fuzz.cpp) and in the
// ordinary tests (tests/host/containers), which replay every kept input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "harness/module_harness.h"  // Finding

namespace pfsfuzz {

void RunContainerInput(const std::uint8_t* data, std::size_t size);

}  // namespace pfsfuzz
