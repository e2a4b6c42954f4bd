#!/usr/bin/env bash
# Builds a Release tree and runs the benchmarks: the byte read against a
# plain loop, whole conversions through the shared module against the floor
# (one indirect call per byte), the host's writers against its text path,
# then the whole-process comparison of tools/compare.sh.  Each prints the
# ratios it is judged by.
#
#   bash tools/bench.sh [--no-compare] [benchmark flags...]
#
# Flags after the options go to every benchmark program, e.g.
# --benchmark_filter=FirstChoice or --doc_mb=16.  BUILD_DIR overrides the
# build directory (default build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."

compare=1
if [ "${1:-}" = "--no-compare" ]; then compare=0; shift; fi
build=${BUILD_DIR:-build-bench}
jobs=$(nproc)

bash tools/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPFS_BUILD_BENCH=ON > /dev/null
cmake --build "$build" -j "$jobs"

export PFSFILTER_MODULE=$PWD/$build/lib/libpfsfilter.so
"$build/bin/pfs_bench_byteread" "$@"
"$build/bin/pfs_bench_convert" "$@"
"$build/bin/pfs_bench_writers" "$@"
if [ "$compare" = 1 ]; then
  bash tools/compare.sh "$build"
fi
