// The seed corpus of the fuzz targets, made with the test document builder:
// a sample of every variant under several host plans, and every
// pathological body of every variant in small.  make_seeds.cpp (built as
// pfs_make_fuzz_seeds) writes it to fuzz/corpus/.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/docbuilder.h"

namespace robust {

using Seed = std::pair<std::string, pfstest::Bytes>;  // file name, contents

// Inputs of the module target: a host plan followed by the document.
std::vector<Seed> ModuleSeeds();
// Inputs of the host pipeline target: a byte of conversion options
// followed by the document.
std::vector<Seed> HostSeeds();

}  // namespace robust
