#!/usr/bin/env bash
# Builds the project and converts every sample document into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
if [ -x build/bin/pfsconv ]; then
  mkdir -p out
  for f in samples/*; do
    [ -f "$f" ] || continue
    case "$f" in *.md|*.txt) continue;; esac
    base=$(basename "$f")
    build/bin/pfsconv "$f" -o "out/$base.txt" && echo "out/$base.txt"
  done
else
  ctest --test-dir build -R Smoke --output-on-failure
fi
