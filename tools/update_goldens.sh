#!/usr/bin/env bash
# Writes the per-sample goldens at the top of tests/golden/ anew: every
# sample as text, Markdown, HTML and JSON trace, as the pfsconv of BUILD_DIR
# (default: build) converts it.  Review the diff by eye before committing:
# the golden outputs are what the tests hold pfsconv to.  The flat ODT in
# tests/golden/fodt/ and the module's trace digests in tests/golden/module/
# are rewritten by their own tests (docs/development.md says how).
#   bash tools/update_goldens.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
pfsconv="$build/bin/pfsconv"
if [ ! -x "$pfsconv" ]; then
  echo "tools/update_goldens.sh: $pfsconv does not exist; build first (cmake --build $build)" >&2
  exit 3
fi
mkdir -p tests/golden
for f in samples/*.pfs; do
  base=$(basename "$f" .pfs)
  for ext in txt md html jsonl; do
    PFSFILTER_MODULE="$build/lib/libpfsfilter.so" "$pfsconv" "$f" -o "tests/golden/$base.$ext"
  done
done
git status --short tests/golden
