#!/usr/bin/env bash
# Builds and runs every test: the ordinary build (warnings as errors), then
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer with
# clang (the module is loaded by sanitized test programs, so the checks run
# on both sides of every callback), then the fuzz targets for their short
# budget.  Every stage runs even when an earlier one failed; the script ends
# with the summary of each test run and fails if any stage did.
#
# Environment: PFS_BUILD_DIR (default build; the sanitized build goes to
# <dir>-asan), PFS_JOBS (default: all processors).
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${PFS_JOBS:-$(nproc)}
build=${PFS_BUILD_DIR:-build}
asan=${build}-asan
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

if ! bash tools/deps.sh; then
  echo "test.sh: could not install the packages the build needs (tools/deps.sh failed above); install them and run again" >&2
  exit 1
fi

failed=()
summary=()

# run_ctest <label> <build dir> [env...]: runs the suite, keeps its summary.
run_ctest() {
  local label=$1 dir=$2
  shift 2
  local log="$logs/$label.log"
  env "$@" ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local line
  line=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
  summary+=("$label: ${line:-no test summary (ctest exit status $rc)}")
  [ "$rc" -eq 0 ] || failed+=("$label tests")
}

echo "== ordinary build ($build)"
if cmake -S . -B "$build" -G Ninja -DPFS_WERROR=ON && cmake --build "$build" -j "$jobs"; then
  run_ctest ordinary "$build"
else
  failed+=("ordinary build")
  summary+=("ordinary: not run, the build failed")
fi

echo "== sanitized build ($asan)"
if CC=clang CXX=clang++ cmake -S . -B "$asan" -G Ninja -DPFS_WERROR=ON -DPFS_SANITIZE=ON \
     -DPFS_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug &&
   cmake --build "$asan" -j "$jobs"; then
  run_ctest sanitized "$asan" ASAN_OPTIONS=detect_leaks=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  failed+=("sanitized build")
  summary+=("sanitized: not run, the build failed")
fi

if [ -f tools/fuzz.sh ]; then
  echo "== fuzz targets"
  if bash tools/fuzz.sh; then
    summary+=("fuzz: passed")
  else
    failed+=("fuzz targets")
    summary+=("fuzz: failed (see its output above)")
  fi
fi

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}; the output above shows which tests and why" >&2
  exit 1
fi
echo "all stages passed"
