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

if ! bash tools/deps.sh test; then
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

# build_and_test <label> <build dir> <test env> -- <configure args...>:
# configures and builds (going on past a failing target, so that the tests
# of everything else still run), then runs the suite.
build_and_test() {
  local label=$1 dir=$2 testenv=$3
  shift 4
  echo "== $label build ($dir)"
  if ! cmake -S . -B "$dir" -G Ninja "$@"; then
    failed+=("$label configuration")
    summary+=("$label: not run, configuring $dir failed (see above)")
    return
  fi
  if ! cmake --build "$dir" -j "$jobs" -- -k 0; then
    failed+=("$label build")
    echo "test.sh: some targets of $dir failed to build (see above); running the tests that did build" >&2
  fi
  # shellcheck disable=SC2086  # the test environment is a list of words
  run_ctest "$label" "$dir" $testenv
}

# Tests on whatever an earlier tools/run.sh left in the build folder's cache.
# The LibreOffice tests (ctest -L libreoffice) fail here, instead of being
# skipped, when LibreOffice is missing: deps.sh has installed it.
build_and_test ordinary "$build" "PFS_REQUIRE_LIBREOFFICE=1" -- -DPFS_WERROR=ON -DPFS_BUILD_TESTS=ON -DPFS_BUILD_BENCH=ON
CC=clang CXX=clang++ build_and_test sanitized "$asan" \
  "ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1" -- \
  -DPFS_WERROR=ON -DPFS_SANITIZE=ON -DPFS_BUILD_TESTS=ON -DPFS_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug

if [ -f tools/fuzz.sh ]; then
  echo "== fuzz targets"
  if bash tools/fuzz.sh; then
    summary+=("fuzz: passed")
  else
    failed+=("fuzz targets")
    summary+=("fuzz: failed (see its output above)")
  fi
fi

# ---- The page in the browser (web/) -------------------------------------
# Builds the page with Debian's emscripten (tools/build-web.sh installs it)
# and drives it in headless Chromium against the ordinary build's pfsconv
# (tests/web/browser_test.mjs, with puppeteer-core from the npm registry,
# exactly as tests/web/package-lock.json pins it).  Fails when emscripten,
# nodejs or npm cannot be installed.
web_stage() {
  local web=${build}-web
  echo "== web page ($web) in headless Chromium"
  if ! PFS_WEB_DIR="$web" PFS_JOBS="$jobs" bash tools/build-web.sh; then
    failed+=("web page build")
    summary+=("web: not run, building the page failed (see above)")
    return
  fi
  if ! command -v npm >/dev/null && ! PFS_APT_CALLER=test.sh bash tools/apt-install.sh nodejs npm; then
    failed+=("web browser test")
    summary+=("web: not run, nodejs and npm could not be installed (see above)")
    return
  fi
  if ! (cd tests/web && npm ci --ignore-scripts --no-audit --no-fund); then
    failed+=("web browser test")
    summary+=("web: not run, npm ci in tests/web failed (see above)")
    return
  fi
  if node tests/web/browser_test.mjs --site "$web/site" --pfsconv "$build/bin/pfsconv" \
       --make-documents "$build/bin/pfs_make_test_documents" --samples samples --high-bytes fuzz/corpus/host; then
    summary+=("web: passed")
  else
    failed+=("web browser test")
    summary+=("web: failed (see its output above)")
  fi
}
web_stage
# ---- end of the page in the browser -------------------------------------

# The Windows builds (tools/build-windows.sh): the module's tests, the DLL's
# boundary and the trace comparison with the ordinary build, run under Wine
# in a Wine prefix of this run's own.
test_windows() {
  echo "== Windows builds (build-win32, build-win64)"
  if ! PFS_LINUX_BUILD_DIR="$PWD/$build" PFS_JOBS="$jobs" bash tools/build-windows.sh; then
    failed+=("Windows build")
    summary+=("windows: not run, tools/build-windows.sh failed (see above)")
    return
  fi
  export WINEPREFIX="$logs/wine" WINEDEBUG=-all
  if ! wineboot -i >/dev/null 2>&1; then
    failed+=("Wine prefix")
    summary+=("windows: not run, wineboot could not make the Wine prefix $WINEPREFIX")
    return
  fi
  # One server and one set of Wine's background programs for the whole
  # stage, apart from the tests' output pipes (see tests/windows/wine.py).
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
  run_ctest windows-32 build-win32
  run_ctest windows-64 build-win64
  wineserver -k 2>/dev/null || true
}
test_windows

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}; the output above shows which tests and why" >&2
  exit 1
fi
echo "all stages passed"
