#!/usr/bin/env bash
# Builds a Release tree and prints every ratio pfsconv is judged by, each
# measured side by side in this one run (tools/interleave.py: the commands
# in turn, several rounds, minimum and median), never against a time from
# elsewhere:
#   - the module against its floor, per variant (pfs_bench_convert), after
#     the byte read against a plain loop (pfs_bench_byteread) and the host's
#     writers (pfs_bench_writers);
#   - pfsconv -t text on a large document against iconv on the same file,
#     and Markdown, HTML, the JSON trace, ODT, FODT and EPUB against text;
#   - a small document to text, in CPU time, against a C++ program that
#     does nothing (bench/empty.cpp);
#   - the batch at -j 1 against a Python loop calling pfsfilter.convert per
#     file (bench/python_loop.py), in documents per second;
#   - the batch's efficiency at -j 2 up to -j $(nproc): the time at -j 1
#     over N times the time at -j N;
# then, unless --no-compare, tools/compare.sh (peak memory and the rest).
#
#   bash tools/bench.sh [--no-compare] [--ratios-only] [benchmark flags...]
#
# --ratios-only leaves out the Google Benchmark programs but for the
# module's. Flags after the options go to those programs, e.g.
# --benchmark_filter=FirstChoice or --doc_mb=16.  Environment: BUILD_DIR
# (default build-bench), ROUNDS (default 5), SIZE (the large document,
# default 64M), VARIANT (default DocType1), BATCH_COUNT (default 5000),
# BUILD_JOBS (the build's jobs, default nproc),
# BATCH_SIZE (default 4K), JOBS (the largest -j, default nproc).
# The machine should be otherwise quiet: on a loaded one the medians move,
# and each ratio says so by a minimum far from its median.
set -euo pipefail
cd "$(dirname "$0")/.."

compare=1
ratios_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --no-compare) compare=0; shift ;;
    --ratios-only) ratios_only=1; shift ;;
    *) break ;;
  esac
done
build=${BUILD_DIR:-build-bench}
rounds=${ROUNDS:-5}
size=${SIZE:-64M}
variant=${VARIANT:-DocType1}
batch_count=${BATCH_COUNT:-5000}
batch_size=${BATCH_SIZE:-4K}
max_jobs=${JOBS:-$(nproc)}

bash tools/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPFS_BUILD_BENCH=ON > /dev/null
cmake --build "$build" -j "${BUILD_JOBS:-$(nproc)}"

bin=$PWD/$build/bin
export PFSFILTER_MODULE=$PWD/$build/lib/libpfsfilter.so
interleave() { python3 tools/interleave.py --rounds "$rounds" "$@"; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pfs-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "== The module against its floor (pfs_bench_convert) =="
if [ "$ratios_only" = 0 ]; then
  "$bin/pfs_bench_byteread" "$@"
  "$bin/pfs_bench_convert" "$@"
  "$bin/pfs_bench_writers" "$@"
else
  "$bin/pfs_bench_convert" "$@"
fi

echo
echo "== pfsconv on one $variant document of $size, to a file =="
doc=$work/doc.pfs
"$bin/pfs_makedoc" "$variant" "$size" "$doc"
# Each run writes a new file (the last run's removed first, untimed): a
# file written over, by truncation or by a rename, makes ext4 start
# writing its new bytes out at once, which would time the disk.
runs=(--run "iconv=iconv -f CP437 -t UTF-8 $doc -o $work/out.iconv" --setup "iconv=rm -f $work/out.iconv")
for fmt in text markdown html json odt fodt epub; do
  runs+=(--run "$fmt=$bin/pfsconv -q -t $fmt $doc -o $work/out.$fmt" --setup "$fmt=rm -f $work/out.$fmt")
done
interleave --metric wall "${runs[@]}" \
  --ratio 'text/iconv:text / iconv:1.5' \
  --ratio 'markdown/text:markdown / text:1.3' --ratio 'html/text:html / text:1.3' \
  --ratio 'json/text:json / text:1.5' --ratio 'odt/text:odt / text:2' \
  --ratio 'fodt/text:fodt / text:2' --ratio 'epub/text:epub / text:2'
rm -f "$doc" "$work"/out.*

echo
echo "== A small document (samples/letter-write-a.pfs) to text, CPU time =="
mkdir -p "$work/small"
# Twice: into a new file, and over the file the last run wrote, where
# ext4 starts writing the new bytes out at the rename so that a crash
# never leaves the name empty (about 0.3 ms of the replacing run's CPU).
interleave --repeat 20 --metric cpu --run "empty=$bin/pfs_empty" \
  --run "text=$bin/pfsconv -q -t text samples/letter-write-a.pfs -o $work/small/letter.txt" \
  --setup "text=rm -f $work/small/letter.txt" \
  --run "replacing=$bin/pfsconv -q -t text samples/letter-write-a.pfs -o $work/small/replaced.txt" \
  --ratio 'text/empty:small document into a new file / empty program:1.5' \
  --ratio 'replacing/empty:small document over its last output / empty program:1.5'

echo
echo "== Batch: $batch_count documents of about $batch_size, text =="
batch=$work/batch
mkdir -p "$batch/in"
"$bin/pfs_makedoc" --batch "$batch_count" "$batch_size" "$batch/in"
loop="env PYTHONPATH=$PWD/$build/python python3 bench/python_loop.py $batch/in $batch/loop text"
batch_run() { echo "$bin/pfsconv -q -r $batch/in --output-dir $batch/out$1 -t text -j $1"; }
interleave --metric wall --run "loop=$loop" --setup "loop=rm -rf $batch/loop" \
  --run "batch=$(batch_run 1)" --setup "batch=rm -rf $batch/out1" \
  --ratio 'loop/batch:batch -j 1 documents/s / the loop'"'"'s:>=1'
runs=()
ratios=()
for j in $(seq 1 "$max_jobs"); do
  runs+=(--run "j$j=$(batch_run "$j")" --setup "j$j=rm -rf $batch/out$j")
  [ "$j" -gt 1 ] && ratios+=(--ratio "j1/j$j@$j:efficiency at -j $j:>=0.85")
done
interleave --metric wall "${runs[@]}" "${ratios[@]}"

if [ "$compare" = 1 ]; then
  echo
  bash tools/compare.sh "$build"
fi
