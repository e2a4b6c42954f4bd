#!/usr/bin/env bash
# Builds the project (without its tests and benchmarks, so that only what
# building and running need is installed) and converts every sample
# document into out/, in every output format pfsconv writes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh build
cmake -S . -B build -G Ninja -DPFS_BUILD_TESTS=OFF -DPFS_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)"

mkdir -p out
failed=0
for f in samples/*.pfs; do
  [ -f "$f" ] || continue
  base=$(basename "$f" .pfs)
  for ext in txt md html jsonl odt fodt; do
    if build/bin/pfsconv "$f" -o "out/$base.$ext"; then
      echo "out/$base.$ext"
    else
      echo "tools/run.sh: converting $f to out/$base.$ext failed (exit status $?)" >&2
      failed=1
    fi
  done
done
exit "$failed"
