#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) in build-fuzz/ and runs each for a bounded time.  Fails on any
# finding: a crash, a sanitizer report, a broken bound of the harness, an
# input that runs longer than the time limit, or one that needs too much
# memory.
#
#   tools/fuzz.sh                   every target, PFS_FUZZ_SECONDS each (75)
#   tools/fuzz.sh module_fuzz       one target
#   PFS_FUZZ_SECONDS=1800 PFS_FUZZ_WORKERS=3 tools/fuzz.sh   a long run
#   PFS_FUZZ_BUILD=build-fuzz/long ...   in a build folder of its own, so
#                                        that other runs do not rebuild it
#
# The run starts from the checked-in seeds (fuzz/corpus/<target>, never
# written to) and every kept finding (fuzz/regressions/<target>); it grows a
# working corpus in <build>/corpus/<target> and leaves its findings and log
# in a folder of its own, <build>/findings/<target>-<time>.  Keep a finding
# by copying it into fuzz/regressions/<target>/ once it is fixed: the
# ordinary tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash tools/deps.sh

seconds=${PFS_FUZZ_SECONDS:-75}
workers=${PFS_FUZZ_WORKERS:-1}
build=${PFS_FUZZ_BUILD:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DPFS_FUZZ=ON -DPFS_SANITIZE=ON \
  -DPFS_BUILD_TESTS=OFF -DPFS_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in module_fuzz host_fuzz batch_fuzz container_fuzz; do
    [ -x "$build/bin/$t" ] && targets+=("$t")
  done
fi

# A smaller quarantine keeps long runs of the host target under the memory limit.
asan_options=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for t in "${targets[@]}"; do
  name=${t%_fuzz}
  bin=$root/$build/bin/$t
  corpus=$root/$build/corpus/$name
  findings=$root/$build/findings/$name-$(date -u +%Y%m%d-%H%M%S)-$$
  seeds=$root/fuzz/corpus/$name
  kept=$root/fuzz/regressions/$name
  mkdir -p "$corpus" "$findings" "$kept"
  log=$findings/fuzz.log

  # A target's known findings in other libraries, where it has any
  # (fuzz/NAME.lsan for leaks, fuzz/NAME.asan for other reports).
  if [ -f "$root/fuzz/$name.lsan" ]; then
    # Whole stacks, so that a suppression sees the library a leak comes from.
    export LSAN_OPTIONS="suppressions=$root/fuzz/$name.lsan:fast_unwind_on_malloc=0"
  else
    unset LSAN_OPTIONS
  fi
  target_asan=$asan_options
  [ -f "$root/fuzz/$name.asan" ] && target_asan="$asan_options:suppressions=$root/fuzz/$name.asan"
  export ASAN_OPTIONS=$target_asan

  # Every kept finding first, once each: a regression fails at once.
  mapfile -t regressions < <(find "$kept" -type f ! -name '*.md' | sort)
  if [ ${#regressions[@]} -gt 0 ]; then
    echo "== $t: replaying ${#regressions[@]} kept findings"
    if ! "$bin" -timeout=5 -rss_limit_mb=2048 "${regressions[@]}" >"$log.replay" 2>&1; then
      echo "fuzz.sh: $t fails on a kept finding again; see $log.replay" >&2
      tail -n 30 "$log.replay" >&2
      status=1
      continue
    fi
  fi

  echo "== $t: fuzzing for ${seconds}s with $workers worker(s); log in $log"
  extra=()
  [ -f "$root/fuzz/$name.dict" ] && extra+=(-dict="$root/fuzz/$name.dict")
  if [ "$workers" -gt 1 ]; then
    extra+=(-jobs="$workers" -workers="$workers")
  fi
  set +e
  (cd "$findings" && "$bin" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
      -max_len=16384 -print_final_stats=1 -artifact_prefix="$findings/" "${extra[@]}" \
      "$corpus" "$seeds" "$kept") >"$log" 2>&1
  rc=$?
  set -e
  # With several workers libFuzzer writes each worker's log beside it.
  if [ "$workers" -gt 1 ]; then cat "$findings"/fuzz-[0-9]*.log >>"$log" 2>/dev/null || true; fi
  found=$(find "$findings" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | sort)
  if [ $rc -ne 0 ] || [ -n "$found" ]; then
    echo "fuzz.sh: $t found a problem (exit status $rc)" >&2
    grep -E "^(finding:|==[0-9]+==ERROR|SUMMARY|.*runtime error)" "$log" | head -n 20 >&2 || true
    for f in $found; do echo "  input: $f" >&2; done
    echo "  reproduce: $bin <input>; keep it in fuzz/regressions/$name/ once fixed" >&2
    status=1
  else
    grep -E "^#[0-9]+.*DONE|^stat::number_of_executed_units|^stat::peak_rss_mb" "$log" | tail -n 3 || true
    echo "== $t: clean"
  fi
done
exit $status
