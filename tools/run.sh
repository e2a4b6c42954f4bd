#!/usr/bin/env bash
# Builds the project (without its tests and benchmarks, so that only what
# building and running need is installed) and converts every sample
# document into out/, in every output format pfsconv writes
# (tools/convert_samples.sh): PDF and DOCX only where LibreOffice is
# installed, which this script does not install; the end of the run says
# when they were skipped.
#
# Environment: PFS_JOBS, the build's parallel jobs (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PFS_JOBS:-$(nproc)}
bash tools/deps.sh build
cmake -S . -B build -G Ninja -DPFS_BUILD_TESTS=OFF -DPFS_BUILD_BENCH=OFF
cmake --build build -j "$jobs"
bash tools/convert_samples.sh build/bin/pfsconv samples out
