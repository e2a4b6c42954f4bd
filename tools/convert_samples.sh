#!/usr/bin/env bash
# Converts every sample document into every format pfsconv writes:
#
#   bash tools/convert_samples.sh PFSCONV SAMPLES OUT
#
# SAMPLES/*.pfs go into OUT/NAME.txt, .md, .html, .jsonl, .odt, .fodt and
# .epub, and, when LibreOffice is installed (soffice on PATH, where pfsconv
# looks for it), .pdf and .docx, which pfsconv has LibreOffice write.
# Without it those two are skipped, and the end says so and how to get
# them.  Exit status 1 when a conversion failed (each is named), else 0.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: convert_samples.sh PFSCONV SAMPLES OUT" >&2
  exit 2
fi
pfsconv=$1 samples=$2 out=$3

formats=(txt md html jsonl odt fodt epub)
office_formats=(pdf docx)
if command -v soffice >/dev/null; then
  formats+=("${office_formats[@]}")
  skipped=()
else
  skipped=("${office_formats[@]}")
fi

mkdir -p "$out"
failed=0
for f in "$samples"/*.pfs; do
  [ -f "$f" ] || continue
  base=${f##*/}
  base=${base%.pfs}
  for ext in "${formats[@]}"; do
    if "$pfsconv" "$f" -o "$out/$base.$ext"; then
      echo "$out/$base.$ext"
    else
      echo "convert_samples.sh: converting $f to $out/$base.$ext failed (exit status $?); see pfsconv's message above" >&2
      failed=1
    fi
  done
done
if [ ${#skipped[@]} -gt 0 ]; then
  echo "convert_samples.sh: skipped ${skipped[*]}: pfsconv has LibreOffice write them, and it is not installed" \
       "(no soffice on PATH). Install it (sudo apt-get install libreoffice-writer-nogui, or libreoffice-writer" \
       "with its window) and run again to get them too." >&2
fi
exit "$failed"
