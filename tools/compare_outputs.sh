#!/usr/bin/env bash
# Proves that a change leaves every output of pfsconv as it was: builds a
# base commit and the work tree as it stands, converts the same documents
# with both pfsconvs into every format, and compares the exit status, the
# messages (standard error and standard output) and the output bytes.  For
# a refactoring that must change no byte, before committing it.
#
#   bash tools/compare_outputs.sh [OPTIONS] [BASE_COMMIT]
#
# BASE_COMMIT is any commit-ish (default: origin/main if it exists, else
# HEAD).  Its tree is exported with git archive and built without tests in
# <compare dir>/base-<hash>-<build type>/, kept there so that the next run
# against the same commit only checks that build.  The work tree is built
# in PFS_BUILD_DIR (default build) with its tests on: the programs that
# write the generated documents are test programs.
#
# The documents, written once by the work tree's build so that both
# pfsconvs read the very same files: every sample; the test documents
# (pfs_make_test_documents), the pathological documents of every variant
# with and without header and footer (pfs_make_fuzz_seeds, without the
# bytes that steer the fuzz harness), a larger document of every variant
# (pfs_makedoc, when the build has the benchmarks), the host fuzz corpus
# and the kept fuzz regressions (again without the harness bytes); every
# sample cut at every PFS_COMPARE_CUT_STEP-th length up to 700 bytes and at
# 15 lengths through the rest.  Documents of equal content are converted
# once.  The formats: text, text -w 72, Markdown, HTML, the JSON trace,
# ODT, FODT and EPUB.  Both pfsconvs run in the same folder with the same
# input path, the same output path (-o) and the same environment, except
# PFSFILTER_MODULE, which names each build's own module.  No output carries
# anything that changes from run to run (zip entries are dated 1980-01-01,
# dates appear only with SOURCE_DATE_EPOCH, which both runs share), so
# nothing is normalised: the bytes are compared as they are.  Where two
# ODT or EPUB files differ, the report unpacks both and shows which member
# differs and how.
#
# Options:
#   --formats LIST   only these formats, separated by commas: text,
#                    text-w72, markdown, html, json, odt, fodt, epub
#   --keep DIR       keep the documents, every output and the reports of
#                    the differences in DIR (new, or empty)
#   --no-cut         leave out the cut samples
#   --no-generated   leave out the generated documents and the fuzz inputs
#                    (the work tree is then built without turning its tests on)
#
# Environment: PFS_BUILD_DIR (the work tree's build, default build),
# PFS_COMPARE_DIR (the base builds, default build-compare), PFS_JOBS (build
# jobs and conversions at a time, default nproc), PFS_COMPARE_CUT_STEP
# (default 3), PFS_COMPARE_SHOW (differences shown per format, default 10),
# PFS_COMPARE_DIFF_LINES (lines of each diff shown, default 20),
# PFS_COMPARE_TIMEOUT (seconds of CPU time before a conversion is stopped,
# default 60).
#
# Exit status: 0 every output identical, 1 some output differs, 2 building,
# generating the documents or running the comparison failed.

# The workers' functions run through xargs and bash -c, out of shellcheck's sight.
# shellcheck disable=SC2317
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
me=tools/compare_outputs.sh

all_formats="text text-w72 markdown html json odt fodt epub"

usage() {
  sed -n '/^#   bash tools/,/^# generating the documents/p' "$0" | sed 's/^# \{0,1\}//'
}

fail() {
  echo "$me: $*" >&2
  exit 2
}

formats=$all_formats
keep=
want_cut=1
want_generated=1
base_arg=
while [ $# -gt 0 ]; do
  case $1 in
    --formats)
      [ $# -ge 2 ] || fail "--formats needs a list, e.g. --formats html,epub"
      formats=${2//,/ }
      shift 2
      ;;
    --formats=*) formats=${1#--formats=}; formats=${formats//,/ }; shift ;;
    --keep)
      [ $# -ge 2 ] || fail "--keep needs a folder"
      keep=$2
      shift 2
      ;;
    --keep=*) keep=${1#--keep=}; shift ;;
    --no-cut) want_cut=0; shift ;;
    --no-generated) want_generated=0; shift ;;
    -h | --help) usage; exit 0 ;;
    -*) echo "$me: unknown option $1" >&2; usage >&2; exit 2 ;;
    *)
      [ -z "$base_arg" ] || fail "more than one BASE_COMMIT given ($base_arg, $1)"
      base_arg=$1
      shift
      ;;
  esac
done
for f in $formats; do
  case " $all_formats " in
    *" $f "*) ;;
    *) fail "unknown format '$f' in --formats; choose from: ${all_formats// /, }" ;;
  esac
done
[ -n "$formats" ] || fail "--formats names no format"

jobs=${PFS_JOBS:-$(nproc)}
cut_step=${PFS_COMPARE_CUT_STEP:-3}
show=${PFS_COMPARE_SHOW:-10}
diff_lines=${PFS_COMPARE_DIFF_LINES:-20}
conv_timeout=${PFS_COMPARE_TIMEOUT:-60}
for n in "$jobs" "$cut_step" "$show" "$diff_lines" "$conv_timeout"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || fail "'$n' is not a positive whole number (PFS_JOBS, PFS_COMPARE_*)"
done

started=$SECONDS
# elapsed: seconds since the start, for the timings printed.
elapsed() { echo "$((SECONDS - started)) s"; }

# ---- The base commit -----------------------------------------------------
if [ -z "$base_arg" ]; then
  if git rev-parse --verify --quiet 'origin/main^{commit}' > /dev/null; then base_arg=origin/main; else base_arg=HEAD; fi
fi
base_hash=$(git rev-parse --verify --quiet "$base_arg^{commit}") ||
  fail "'$base_arg' names no commit of this repository; give a branch, tag or hash"

build_dir=${PFS_BUILD_DIR:-build}
mkdir -p "$build_dir" || fail "cannot create the build folder $build_dir"
build_dir=$(cd "$build_dir" && pwd)
compare_dir=${PFS_COMPARE_DIR:-build-compare}
mkdir -p "$compare_dir/logs" || fail "cannot create $compare_dir"
compare_dir=$(cd "$compare_dir" && pwd)
logs=$compare_dir/logs

# Both trees are built alike: the work tree's build type, else the project's
# default.
build_type=RelWithDebInfo
if [ -f "$build_dir/CMakeCache.txt" ]; then
  cached=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
  [ -z "$cached" ] || build_type=$cached
fi

# generator_for DIR: the generator arguments for configuring DIR (Ninja for
# a new folder when it is installed; a configured folder keeps its own).
generator_for() {
  if [ ! -f "$1/CMakeCache.txt" ] && command -v ninja > /dev/null; then echo "-G Ninja"; fi
}

# build LABEL LOG DIR CMAKE-CONFIGURE-ARGS... -- TARGETS...: configures the
# build folder DIR and builds the targets in it, the output in LOG; on
# failure shows the end of LOG and exits 2.
build() {
  local label=$1 log=$2 dir=$3
  shift 3
  local configure=() targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
  shift
  targets=("$@")
  if ! { cmake "${configure[@]}" && cmake --build "$dir" -j "$jobs" --target "${targets[@]}"; } > "$log" 2>&1; then
    tail -n 30 "$log" >&2
    fail "building $label failed (the end of its log is above, all of it in $log); fix the build, or run tools/deps.sh test if a package is missing, and run again"
  fi
}

base_root=$compare_dir/base-${base_hash:0:12}-$(echo "$build_type" | tr '[:upper:]' '[:lower:]')
base_src=$base_root/src
base_build=$base_root/build
echo "base:      $base_arg = $(git log -1 --format='%h %s' "$base_hash" | cut -c1-90)"
echo "           built in $base_build ($build_type)"
if [ ! -f "$base_src/.exported" ]; then
  rm -rf "$base_src"
  mkdir -p "$base_src"
  git archive --format=tar "$base_hash" | tar -x -C "$base_src" ||
    fail "could not export $base_arg into $base_src; check the free space and run again"
  touch "$base_src/.exported"
fi
# shellcheck disable=SC2046  # the generator is zero or two words
build "the base commit $base_arg" "$logs/base-${base_hash:0:12}.log" "$base_build" \
  -S "$base_src" -B "$base_build" $(generator_for "$base_build") -DCMAKE_BUILD_TYPE="$build_type" \
  -DPFS_BUILD_TESTS=OFF -DPFS_BUILD_BENCH=OFF -DPFS_BUILD_PYTHON=OFF -- pfsconv pfsfilter
echo "           ready after $(elapsed)"

echo "work tree: $root (uncommitted changes included)"
echo "           built in $build_dir"
new_targets=(pfsconv pfsfilter)
new_configure=(-S "$root" -B "$build_dir")
# shellcheck disable=SC2207  # the generator is zero or two words
new_configure+=($(generator_for "$build_dir"))
[ -f "$build_dir/CMakeCache.txt" ] || new_configure+=(-DCMAKE_BUILD_TYPE="$build_type")
have_makedoc=0
if [ "$want_generated" = 1 ]; then
  new_configure+=(-DPFS_BUILD_TESTS=ON)
  new_targets+=(pfs_make_test_documents pfs_make_fuzz_seeds)
  if ! grep -q '^PFS_BUILD_BENCH:BOOL=OFF' "$build_dir/CMakeCache.txt" 2> /dev/null; then
    new_targets+=(pfs_makedoc)
    have_makedoc=1
  fi
fi
build "the work tree" "$logs/work-tree.log" "$build_dir" "${new_configure[@]}" -- "${new_targets[@]}"
echo "           ready after $(elapsed)"

base_pfsconv=$base_build/bin/pfsconv
base_module=$base_build/lib/libpfsfilter.so
new_pfsconv=$build_dir/bin/pfsconv
new_module=$build_dir/lib/libpfsfilter.so
for f in "$base_pfsconv" "$base_module" "$new_pfsconv" "$new_module"; do
  [ -e "$f" ] || fail "the build left no $f; look at the logs in $logs"
done
for side in base new; do
  if [ $side = base ]; then p=$base_pfsconv m=$base_module; else p=$new_pfsconv m=$new_module; fi
  PFSFILTER_MODULE=$m "$p" --version > /dev/null 2>&1 ||
    fail "$p --version fails (with PFSFILTER_MODULE=$m); run it by hand to see why"
done

# ---- The documents ---------------------------------------------------------
if [ -n "$keep" ]; then
  mkdir -p "$keep" || fail "cannot create $keep"
  [ -z "$(ls -A "$keep")" ] || fail "$keep is not empty; give --keep a new or empty folder"
  work=$(cd "$keep" && pwd)
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/pfs-compare-outputs.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
docs=$work/documents
mkdir -p "$docs/samples"

# strip_into DIR BYTES FILES...: copies each file into DIR without its first
# BYTES bytes (what a fuzz target reads before the document).
strip_into() {
  local dir=$1 bytes=$2
  shift 2
  mkdir -p "$dir"
  local f
  for f in "$@"; do
    [ -f "$f" ] || continue
    tail -c +$((bytes + 1)) "$f" > "$dir/$(basename "$f")" || return 1
  done
}

gen_failed() {
  fail "writing the $1 failed (see above); the work tree's build in $build_dir is needed (its test programs), so check that it built"
}

cp samples/*.pfs "$docs/samples/" || fail "cannot copy samples/*.pfs into $docs"
if [ "$want_generated" = 1 ]; then
  g=$docs/generated
  mkdir -p "$g"
  "$build_dir/bin/pfs_make_test_documents" "$g/test-documents" || gen_failed "test documents"
  seeds=$work/seeds
  "$build_dir/bin/pfs_make_fuzz_seeds" "$seeds" > /dev/null || gen_failed "fuzz seeds"
  # Module seeds: a 24-byte plan of the hostile host, then the document.
  strip_into "$g/pathological" 24 "$seeds"/module/* || gen_failed "pathological documents"
  # Host seeds: a byte of conversion options, then the document.
  strip_into "$g/pathological-with-headers" 1 "$seeds"/host/* || gen_failed "pathological documents"
  rm -rf "$seeds"
  if [ "$have_makedoc" = 1 ]; then
    mkdir -p "$g/larger"
    for variant in $("$build_dir/bin/pfs_makedoc" --list); do
      "$build_dir/bin/pfs_makedoc" "$variant" 96K "$g/larger/$variant-96K.pfs" || gen_failed "larger documents"
    done
  fi
  # The checked-in corpus of the host target (its seeds are in host/, made
  # above) and the inputs that once made a target fail.
  strip_into "$g/fuzz-corpus" 1 fuzz/corpus/* || gen_failed "fuzz corpus"
  strip_into "$g/fuzz-regressions/host" 1 fuzz/regressions/host/* || gen_failed "fuzz regressions"
  strip_into "$g/fuzz-regressions/module" 24 fuzz/regressions/module/* || gen_failed "fuzz regressions"
fi
if [ "$want_cut" = 1 ]; then
  mkdir -p "$docs/cut"
  for f in samples/*.pfs; do
    name=$(basename "$f" .pfs)
    size=$(stat -c %s "$f")
    lengths=()
    for ((n = 0; n <= 700 && n < size; n += cut_step)); do lengths+=("$n"); done
    if [ "$size" -gt 700 ]; then
      for ((i = 1; i < 16; i++)); do lengths+=($((700 + (size - 700) * i / 16))); done
    fi
    for n in "${lengths[@]}"; do
      head -c "$n" "$f" > "$docs/cut/$name-$n.pfs" || fail "cannot write the cut documents into $docs/cut"
    done
  done
fi

# Documents of the same content are converted once: the first of them in
# the order of the list (samples before the rest) stays.
# in_order: the documents, samples first, then the generated, then the cut.
in_order() {
  local set
  for set in samples generated cut; do
    [ ! -d "$set" ] || find "$set" -type f | LC_ALL=C sort
  done
}
(cd "$docs" && in_order | xargs -d '\n' sha256sum) > "$work/digests" ||
  fail "cannot read back the documents in $docs"
awk 'seen[$1]++ { sub(/^[0-9a-f]+  /, ""); print }' "$work/digests" | (cd "$docs" && xargs -r -d '\n' rm -f)
(cd "$docs" && in_order) > "$work/list"
count=$(wc -l < "$work/list")
echo "documents: $count of distinct content:"
sed -e 's|^\(generated/[^/]*\)/.*|\1|; t' -e 's|^\([^/]*\)/.*|\1|' "$work/list" | uniq -c | awk '{ printf "%16d %s\n", $1, $2 }'

echo "           written after $(elapsed)"

# ---- The comparison ----------------------------------------------------
# format_args FORMAT: sets args (pfsconv's options) and ext (the output's
# extension) for one of the formats.
format_args() {
  case $1 in
    text) args=(-t text) ext=txt ;;
    text-w72) args=(-t text -w 72) ext=txt ;;
    markdown) args=(-t markdown) ext=md ;;
    html) args=(-t html) ext=html ;;
    json) args=(-t json) ext=jsonl ;;
    odt) args=(-t odt) ext=odt ;;
    fodt) args=(-t fodt) ext=fodt ;;
    epub) args=(-t epub) ext=epub ;;
  esac
}

# readable FILE NAME: the file for reading in a diff (NAME, what it is
# shown as, tells its kind): XML with each tag and
# each attribute on a line of its own (the writers put whole documents on a
# line or two), long lines folded, so that the diff's lines show where two
# outputs part.  Only for showing: the comparison takes the bytes.
readable() {
  case $2 in
    *.xml | *.fodt | *.xhtml | *.opf | *.ncx | *.html)
      sed 's/></>\n</g; s/ \([A-Za-z_:-]*="\)/\n  \1/g' "$1" | fold -w 160 ;;
    *) fold -w 160 "$1" ;;
  esac
}

# short_diff A B LABEL_A LABEL_B: the first lines of a unified diff (or,
# when the difference is only in how lines break, the first differing byte).
short_diff() {
  local d
  d=$(diff -u --text --label "$3" --label "$4" <(readable "$1" "$3") <(readable "$2" "$4") | head -n "$diff_lines")
  if [ -n "$d" ]; then
    printf '%s\n' "$d"
  else
    echo "  $3 and $4 differ in line breaks or spacing only:"
    cmp "$1" "$2" | head -n 1
  fi
}

# zip_diff A B: which members of two zips differ, and how.
zip_diff() {
  local a=$1 b=$2 t
  t=$(mktemp -d "$work/tmp/zip.XXXXXX")
  mkdir "$t/base" "$t/new"
  if ! unzip -qq "$a" -d "$t/base" > /dev/null 2>&1 || ! unzip -qq "$b" -d "$t/new" > /dev/null 2>&1; then
    echo "  one of them is no zip that unzip reads; the first bytes that differ:"
    cmp "$a" "$b" | head -n 1
    rm -rf "$t"
    return
  fi
  if ! diff <(zipinfo -1 "$a") <(zipinfo -1 "$b") > "$t/names"; then
    echo "  the members (base <, new >):"
    head -n "$diff_lines" "$t/names"
  fi
  local m shown=0
  while IFS= read -r m; do
    if ! cmp -s "$t/base/$m" "$t/new/$m"; then
      shown=1
      echo "  member $m differs:"
      if [ -f "$t/base/$m" ] && [ -f "$t/new/$m" ]; then
        short_diff "$t/base/$m" "$t/new/$m" "base/$m" "new/$m"
      fi
    fi
  done < <(cat <(zipinfo -1 "$a") <(zipinfo -1 "$b") | awk '!seen[$0]++')
  if [ "$shown" = 0 ]; then
    echo "  every member is equal; the zip itself differs (order, compression or headers):"
    diff <(zipinfo -v "$a" | tail -n +2) <(zipinfo -v "$b" | tail -n +2) | head -n "$diff_lines"
  fi
  rm -rf "$t"
}

# compare_docs DOC...: converts each document with both pfsconvs into every
# format; a line per pair in the results, a report per difference.  Runs in
# the documents' folder, so that both name the input alike.
compare_docs() {
  cd "$docs" || return 1
  # A conversion that spins is stopped after conv_timeout seconds of CPU
  # time (a limit each pfsconv inherits, cheaper than a timeout process).
  ulimit -t "$conv_timeout" || return 1
  local tmp=$work/tmp/$$
  mkdir -p "$tmp" || return 1
  local results=$work/results/$$ doc fmt args ext key out what list side
  local st_base st_new has_base has_new msg_base msg_new
  for doc in "$@"; do
    key=${doc//\//__}
    for fmt in $formats; do
      format_args "$fmt"
      # The same output path for both; each output is moved aside before
      # the next conversion.
      out=$tmp/out.$ext
      st_base=0 has_base=0
      PFSFILTER_MODULE=$base_module "$base_pfsconv" "${args[@]}" "$doc" -o "$out" \
        > "$tmp/base.stdout" 2> "$tmp/base.stderr" || st_base=$?
      if [ -e "$out" ]; then mv "$out" "$tmp/base.out" || return 1; has_base=1; fi
      st_new=0 has_new=0
      PFSFILTER_MODULE=$new_module "$new_pfsconv" "${args[@]}" "$doc" -o "$out" \
        > "$tmp/new.stdout" 2> "$tmp/new.stderr" || st_new=$?
      if [ -e "$out" ]; then mv "$out" "$tmp/new.out" || return 1; has_new=1; fi

      what=()
      [ "$st_base" = "$st_new" ] || what+=("exit status")
      msg_base='' msg_new=''
      IFS= read -r -d '' msg_base < "$tmp/base.stderr" || true
      IFS= read -r -d '' msg_new < "$tmp/new.stderr" || true
      [ "$msg_base" == "$msg_new" ] || what+=("standard error")
      if [ -s "$tmp/base.stdout" ] || [ -s "$tmp/new.stdout" ]; then
        cmp -s "$tmp/base.stdout" "$tmp/new.stdout" || what+=("standard output")
      fi
      if [ "$has_base" = 1 ] && [ "$has_new" = 1 ]; then
        cmp -s "$tmp/base.out" "$tmp/new.out" || what+=("output")
      elif [ "$has_base" != "$has_new" ]; then
        what+=("output written by one only")
      fi

      if [ ${#what[@]} -eq 0 ]; then
        printf '%s\tidentical\t%s\n' "$fmt" "$doc" >> "$results"
      else
        printf '%s\tdiffering\t%s\n' "$fmt" "$doc" >> "$results"
        list=$(printf ', %s' "${what[@]}")
        {
          echo "== $doc, $fmt (pfsconv ${args[*]} $doc -o out.$ext) differs in: ${list#, }"
          [ "$st_base" = "$st_new" ] || echo "  exit status: base $st_base, new $st_new"
          [ "$msg_base" == "$msg_new" ] ||
            short_diff "$tmp/base.stderr" "$tmp/new.stderr" "base standard error" "new standard error"
          if [ -s "$tmp/base.stdout" ] || [ -s "$tmp/new.stdout" ]; then
            cmp -s "$tmp/base.stdout" "$tmp/new.stdout" ||
              short_diff "$tmp/base.stdout" "$tmp/new.stdout" "base standard output" "new standard output"
          fi
          if [ "$has_base" = 1 ] && [ "$has_new" = 1 ]; then
            if ! cmp -s "$tmp/base.out" "$tmp/new.out"; then
              case $fmt in
                odt | epub)
                  if command -v unzip > /dev/null; then
                    zip_diff "$tmp/base.out" "$tmp/new.out"
                  else
                    echo "  (install unzip to see which member differs)"
                    cmp "$tmp/base.out" "$tmp/new.out" | head -n 1
                  fi
                  ;;
                *) short_diff "$tmp/base.out" "$tmp/new.out" "base/$doc.$ext" "new/$doc.$ext" ;;
              esac
            fi
          elif [ "$has_base" = 1 ]; then
            echo "  only the base wrote an output"
          elif [ "$has_new" = 1 ]; then
            echo "  only the new pfsconv wrote an output"
          fi
        } > "$work/reports/$fmt/$key.txt" 2>&1
      fi
      if [ -n "$keep" ]; then
        for side in base new; do
          local dest=$work/outputs/$side/$fmt/$doc
          mkdir -p "${dest%/*}" || return 1
          if [ "$side" = base ]; then
            [ "$has_base" = 0 ] || mv "$tmp/base.out" "$dest.$ext" || return 1
            echo "$st_base" > "$dest.status"
          else
            [ "$has_new" = 0 ] || mv "$tmp/new.out" "$dest.$ext" || return 1
            echo "$st_new" > "$dest.status"
          fi
          mv "$tmp/$side.stderr" "$dest.stderr" || return 1
        done
      fi
    done
  done
  rm -rf "$tmp"
}

mkdir -p "$work/tmp" "$work/results"
for fmt in $formats; do mkdir -p "$work/reports/$fmt"; done
export docs work formats keep diff_lines conv_timeout base_pfsconv base_module new_pfsconv new_module
export -f compare_docs format_args readable short_diff zip_diff
echo "comparing: $count documents in $(wc -w <<< "$formats") formats, $jobs at a time"
if ! xargs -d '\n' -n 8 -P "$jobs" bash -c 'compare_docs "$@"' _ < "$work/list"; then
  fail "the comparison itself failed (see above): a conversion could not be run or its output not moved; check the free space in $work"
fi
echo "           done after $(elapsed)"
rm -rf "$work/tmp"

# ---- The summary -------------------------------------------------------
cat "$work"/results/* > "$work/results.tsv"
echo
printf '%-10s %10s %10s %10s\n' format documents identical differing
for fmt in $formats; do
  awk -F'\t' -v f="$fmt" '$1 == f { n++; if ($2 == "identical") same++; else diff++ }
    END { printf "%-10s %10d %10d %10d\n", f, n, same, diff }' "$work/results.tsv"
done
total_diff=$(awk -F'\t' '$2 == "differing"' "$work/results.tsv" | wc -l)
pairs=$(wc -l < "$work/results.tsv")
expected=$((count * $(wc -w <<< "$formats")))
[ "$pairs" -eq "$expected" ] ||
  fail "only $pairs of the $expected conversions were compared; the comparison stopped early (see above)"

if [ "$total_diff" -eq 0 ]; then
  echo
  echo "identical: every exit status, message and output of the $count documents in every format ($(elapsed))"
  exit 0
fi
echo
for fmt in $formats; do
  # In the order of the documents, samples first.
  reports=()
  while IFS= read -r doc; do
    r=$work/reports/$fmt/${doc//\//__}.txt
    [ ! -f "$r" ] || reports+=("$r")
  done < "$work/list"
  n=${#reports[@]}
  [ "$n" -gt 0 ] || continue
  cat "${reports[@]:0:$show}"
  if [ "$n" -gt "$show" ]; then
    echo "... and $((n - show)) more differences in $fmt$([ -n "$keep" ] && echo ": see $work/reports/$fmt" || echo "; --keep DIR keeps them all")"
  fi
  echo
done
echo "DIFFERENT: $total_diff of $pairs outputs differ from $base_arg ($(elapsed))"
exit 1
