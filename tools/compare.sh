#!/usr/bin/env bash
# Whole-process comparison: pfsconv against cat and iconv on the same bytes,
# the peak memory of each output format, and batch scaling.  Public tools
# only: /usr/bin/time -v for peak memory, hyperfine (if installed) for times.
#
#   bash tools/compare.sh [BUILD_DIR]      (default build-bench, a Release build)
#
# Environment: VARIANT (document kind, default DocType1; pfs_makedoc --list),
# SIZE (default 64M), SMALL and BIG (memory check, default 16M and 256M),
# RUNS (timed runs per command, default 5), BATCH_COUNT (documents, default
# 2000), BATCH_SIZE (default 16K), JOBS (largest -j, default nproc), ONLY
# (batch: the batch scaling alone).
# Every figure is a ratio measured in this one run; nothing is compared
# with times from elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench}
variant=${VARIANT:-DocType1}
size=${SIZE:-64M}
small=${SMALL:-16M}
big=${BIG:-256M}
runs=${RUNS:-5}
batch_count=${BATCH_COUNT:-2000}
batch_size=${BATCH_SIZE:-16K}
max_jobs=${JOBS:-$(nproc)}

makedoc=$build/bin/pfs_makedoc
pfsconv=$build/bin/pfsconv
for tool in "$makedoc" "$pfsconv" "$build/bin/pfs_capi_convert"; do
  if [ ! -x "$tool" ]; then
    echo "compare.sh: $tool is missing; build first (bash tools/bench.sh builds $build)" >&2
    exit 3
  fi
done
if [ ! -x /usr/bin/time ]; then
  echo "compare.sh: /usr/bin/time is missing; install the Debian package 'time'" >&2
  exit 3
fi
export PFSFILTER_MODULE=${PFSFILTER_MODULE:-$PWD/$build/lib/libpfsfilter.so}

work=$(mktemp -d "${TMPDIR:-/tmp}/pfs-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

have_hyperfine=0
command -v hyperfine > /dev/null && have_hyperfine=1

# seconds NAME COMMAND...: the median wall time of RUNS runs, output discarded.
seconds() {
  local name=$1; shift
  if [ "$have_hyperfine" = 1 ]; then
    hyperfine --style none --warmup 1 --runs "$runs" -N --export-json "$work/$name.json" \
      -- "$(printf '%q ' "$@")" > /dev/null 2>&1 || { echo "compare.sh: '$*' failed" >&2; return 1; }
    python3 -c 'import json,sys; print("%.4f" % json.load(open(sys.argv[1]))["results"][0]["median"])' \
      "$work/$name.json"
  else
    local t all=()
    for _ in $(seq "$runs"); do
      /usr/bin/time -f %e -o "$work/t" "$@" > /dev/null 2>&1 || { echo "compare.sh: '$*' failed" >&2; return 1; }
      all+=("$(cat "$work/t")")
    done
    printf '%s\n' "${all[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
  fi
}

# peak_kb COMMAND...: the peak resident memory of one run, in kB.
peak_kb() {
  /usr/bin/time -v -o "$work/v" "$@" > /dev/null 2>&1 || { echo "compare.sh: '$*' failed" >&2; return 1; }
  awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$work/v"
}

ratio() { python3 -c 'import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print("%.2f" % (a/b) if b > 0 else "n/a")' "$1" "$2"; }
verdict() { python3 -c 'import sys; print("met" if float(sys.argv[1]) <= float(sys.argv[2]) else "MISSED")' "$1" "$2"; }

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "pfsconv: $pfsconv, module: $PFSFILTER_MODULE"
echo "timing: $([ "$have_hyperfine" = 1 ] && echo "hyperfine, median of $runs" || echo "/usr/bin/time, median of $runs")"

if [ "${ONLY:-}" != batch ]; then   # the throughput and the memory
doc=$work/doc.pfs
"$makedoc" "$variant" "$size" "$doc"
bytes=$(stat -c %s "$doc")
echo
echo "== Throughput on one $variant document of $bytes bytes =="
t_cat=$(seconds cat cat "$doc")
t_iconv=$(seconds iconv iconv -f CP437 -t UTF-8 "$doc")
t_text=$(seconds text "$pfsconv" -q -t text "$doc")
t_json=$(seconds json "$pfsconv" -q -t json "$doc")
t_html=$(seconds html "$pfsconv" -q -t html "$doc")
printf '  %-28s %9s s  %8s MB/s\n' "cat" "$t_cat" "$(python3 -c "print('%.0f' % ($bytes/1048576/max($t_cat,1e-9)))")"
for row in "iconv -f CP437 -t UTF-8:$t_iconv" "pfsconv -t text:$t_text" "pfsconv -t json:$t_json" "pfsconv -t html:$t_html"; do
  name=${row%%:*}; t=${row##*:}
  printf '  %-28s %9s s  %8s MB/s\n' "$name" "$t" "$(python3 -c "print('%.0f' % ($bytes/1048576/max($t,1e-9)))")"
done
for fmt in text json html; do
  "$pfsconv" -q -t "$fmt" "$doc" -o "$work/size.$fmt"
  printf '  output of -t %-5s %12d bytes, %s x the input\n' "$fmt" "$(stat -c %s "$work/size.$fmt")" \
    "$(ratio "$(stat -c %s "$work/size.$fmt")" "$bytes")"
  rm -f "$work/size.$fmt"
done
r_text=$(ratio "$t_text" "$t_iconv")
echo "  ratio pfsconv text / iconv:  $r_text  (target: at most 2)  $(verdict "$r_text" 2)"
echo "  ratio pfsconv json / iconv:  $(ratio "$t_json" "$t_iconv")"
echo "  ratio pfsconv html / iconv:  $(ratio "$t_html" "$t_iconv")"
echo "  ratio iconv / cat:           $(ratio "$t_iconv" "$t_cat")"

echo
echo "== Peak memory (maximum resident set size) =="
small_doc=$work/small.pfs; big_doc=$work/big.pfs
"$makedoc" "$variant" "$small" "$small_doc"
"$makedoc" "$variant" "$big" "$big_doc"
small_mb=$(( $(stat -c %s "$small_doc") / 1048576 )); big_mb=$(( $(stat -c %s "$big_doc") / 1048576 ))
printf '  %-20s %12s %12s %10s\n' "" "${small_mb} MB doc" "${big_mb} MB doc" "growth"
# judged_row LABEL SMALL_KB BIG_KB: two peaks, judged flat or growing.
judged_row() {
  local growth=$(( ($3 - $2) / 1024 ))
  printf '  %-20s %9d kB %9d kB %7d MB  %s\n' "$1" "$2" "$3" "$growth" \
    "$([ "$growth" -le 8 ] && echo "flat: met" || echo "grows: MISSED (target: within a few MB)")"
}
# flat_row FORMAT SMALL_DOC BIG_DOC: the peaks of -t FORMAT on both, judged.
flat_row() {
  judged_row "pfsconv -t $1" "$(peak_kb "$pfsconv" -q -t "$1" "$2")" "$(peak_kb "$pfsconv" -q -t "$1" "$3")"
}
for fmt in text json; do flat_row "$fmt" "$small_doc" "$big_doc"; done
# The C interface (and so the Python package) reads its input in place too.
capi=$build/bin/pfs_capi_convert
for fmt in text json; do
  judged_row "C interface $fmt" "$(peak_kb "$capi" "$fmt" "$small_doc")" "$(peak_kb "$capi" "$fmt" "$big_doc")"
done
for tool in "cat" "iconv"; do
  if [ "$tool" = cat ]; then a=$(peak_kb cat "$small_doc"); b=$(peak_kb cat "$big_doc");
  else a=$(peak_kb iconv -f CP437 -t UTF-8 "$small_doc"); b=$(peak_kb iconv -f CP437 -t UTF-8 "$big_doc"); fi
  printf '  %-20s %9d kB %9d kB %7d MB\n' "$tool" "$a" "$b" "$(( (b - a) / 1024 ))"
done
# One endless paragraph: a document cut after its first paragraphs and
# padded with zero bytes to the size, as a damaged file may be.
printf '  one endless paragraph:\n'
for size_doc in "$small" "$big"; do
  head -c 2083 samples/letter-write-a.pfs > "$work/endless-$size_doc.pfs"
  truncate -s "$size_doc" "$work/endless-$size_doc.pfs"
done
for fmt in json text markdown html epub odt fodt; do flat_row "$fmt" "$work/endless-$small.pfs" "$work/endless-$big.pfs"; done
rm -f "$work"/endless-*.pfs
# The formats that may hold the document: what they hold beyond the text
# writer's peak, as a multiple of the document's size.
small_bytes=$(stat -c %s "$small_doc")
text_kb=$(peak_kb "$pfsconv" -q -t text "$small_doc")
for fmt in html; do
  out=$work/out.$fmt
  kb=$(peak_kb "$pfsconv" -q -t "$fmt" "$small_doc" -o "$out")
  rm -f "$out"
  printf '  %-20s %9d kB for the %d MB document: holds %s x its size beyond the text writer\n' \
    "pfsconv -t $fmt" "$kb" "$small_mb" "$(ratio "$(( (kb - text_kb) * 1024 ))" "$small_bytes")"
done
fi

# OpenDocument and EPUB: memory that does not grow with the document (the
# two sizes within 1.5 x of each other and under 64 MB) and at least a
# quarter of the text path's speed.
for fmt in odt fodt epub; do
  a=$(peak_kb "$pfsconv" -q -t "$fmt" "$small_doc" -o "$work/mem.$fmt")
  b=$(peak_kb "$pfsconv" -q -t "$fmt" "$big_doc" -o "$work/mem.$fmt")
  rm -f "$work/mem.$fmt"
  printf '  %-20s %9d kB %9d kB %7s x    %s\n' "pfsconv -t $fmt" "$a" "$b" "$(ratio "$b" "$a")" \
    "$(python3 -c "print('flat: met' if $b <= 1.5 * $a and $b < 65536 else 'MISSED (target: within 1.5 x, under 64 MB)')")"
done

echo
echo "== OpenDocument and EPUB against text on the $bytes-byte document =="
t_odt=$(seconds odt "$pfsconv" -q -t odt "$doc" -o "$work/speed.odt")
t_fodt=$(seconds fodt "$pfsconv" -q -t fodt "$doc" -o "$work/speed.fodt")
t_epub=$(seconds epub "$pfsconv" -q -t epub "$doc" -o "$work/speed.epub")
for row in "pfsconv -t text:$t_text" "pfsconv -t odt:$t_odt" "pfsconv -t fodt:$t_fodt" "pfsconv -t epub:$t_epub"; do
  name=${row%%:*}; t=${row##*:}
  printf '  %-28s %9s s  %8s MB/s\n' "$name" "$t" "$(python3 -c "print('%.0f' % ($bytes/1048576/max($t,1e-9)))")"
done
for fmt in odt fodt epub; do
  printf '  output of -t %-5s %12d bytes, %s x the input\n' "$fmt" "$(stat -c %s "$work/speed.$fmt")" \
    "$(ratio "$(stat -c %s "$work/speed.$fmt")" "$bytes")"
  rm -f "$work/speed.$fmt"
done
r_odt=$(ratio "$t_odt" "$t_text"); r_fodt=$(ratio "$t_fodt" "$t_text"); r_epub=$(ratio "$t_epub" "$t_text")
echo "  ratio odt / text:   $r_odt  (target: at most 4)  $(verdict "$r_odt" 4)"
echo "  ratio fodt / text:  $r_fodt  (target: at most 4)  $(verdict "$r_fodt" 4)"
echo "  ratio epub / text:  $r_epub  (target: at most 4)  $(verdict "$r_epub" 4)"

echo
echo "== Batch: $batch_count documents of about $batch_size =="
batch=$work/batch; mkdir -p "$batch/in"
"$makedoc" --batch "$batch_count" "$batch_size" "$batch/in"
probe_status=0
"$pfsconv" -q -r "$batch/in" --output-dir "$batch/probe" -t text -j 1 > "$work/probe.log" 2>&1 || probe_status=$?
if [ "$probe_status" -ne 0 ]; then
  echo "  batch conversion not available ($(head -1 "$work/probe.log")); skipped"
  exit 0
fi
jobs_list="1"
j=2
while [ "$j" -lt "$max_jobs" ]; do jobs_list="$jobs_list $j"; j=$(( j * 2 )); done
[ "$max_jobs" -gt 1 ] && jobs_list="$jobs_list $max_jobs"
t1=""
printf '  %-8s %9s %9s %11s\n' "-j" "seconds" "speedup" "efficiency"
for j in $jobs_list; do
  t=$(seconds "batch$j" "$pfsconv" -q --force -r "$batch/in" --output-dir "$batch/out$j" -t text -j "$j")
  [ -z "$t1" ] && t1=$t
  speedup=$(ratio "$t1" "$t")
  eff=$(python3 -c "print('%.2f' % ($t1/$t/$j))")
  printf '  %-8s %9s %9s %11s  %s\n' "$j" "$t" "$speedup" "$eff" "$(python3 -c "print('met' if $eff >= 0.8 else 'MISSED (target: at least 0.8)')")"
done
