#!/usr/bin/env bash
# Builds and runs every test: the ordinary build (warnings as errors), then
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer with
# clang, then the fuzz targets for their short budget.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash tools/deps.sh

cmake -S . -B build -G Ninja -DPFS_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DPFS_WERROR=ON -DPFS_SANITIZE=ON \
  -DPFS_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

if [ -x tools/fuzz.sh ]; then
  bash tools/fuzz.sh
fi
