#!/usr/bin/env bash
# Makes the disk images and archives that the container tests read, with
# the tools people make them with (mtools, dosfstools, sfdisk, xorriso,
# ewfacquire, zip, jlha, 7zz, tar), from the samples and, when given,
# the test document builder's documents:
#
#   make_images.sh OUTDIR [PFS_MAKE_TEST_DOCUMENTS]
#
# (the builder's path may also come from $PFS_MAKE_DOCUMENTS).  No root, no
# mounting, no network; every time and volume serial is fixed, so that the
# images come out the same on every run where the tool allows it (the EWF
# image records when it was made).  OUTDIR is made anew: the set is built
# beside it and put in its place only when every image has been checked,
# and an OUTDIR that holds something else than such a set is refused.
#
# OUTDIR/manifest.tsv has one row per document placed, with a header:
#   image      the file in OUTDIR (bad/... for the damaged images)
#   partition  its slot in the partition table, 0 first; -1: the file
#              system fills the image, or an archive
#   offset     the volume's first byte in the image (0 for the others)
#   path       where the document lies, as the tool that lists it shows
#              it; a nested level's member path comes first, then '|'
#              ("docs.zip|DOCS/MEMO.PFS"); a carved document: "@" and its
#              first byte; a deleted 8.3 entry: its lost first letter '_'
#   original   the document it came from, in OUTDIR/originals, to be
#              converted as a plain file and compared
#   state      live, deleted, reused (deleted, its clusters written over
#              since), fragmented (live, its clusters not contiguous),
#              carved, bad (no document: the image itself is damaged)
#   outcome    whole: converts as the original does, byte for byte;
#              cut: the document is cut short, and says so;
#              damaged: not the original's output (cut, damaged or no
#              document at all), never a crash or a silent mix;
#              problem: the image gives one clear problem record
#   note       what is particular about it
#
# Exit status 77 (and nothing made, an old set removed): a tool is
# missing, named on standard error.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SAMPLES=$HERE/../../samples
TOOLS=(mformat mcopy mdel mdir mmd mshowfat mlabel minfo mkfs.fat sfdisk xorriso isoinfo
  ewfacquire ewfinfo jlha lhasa 7zz bsdtar zip tar gzip python3 cmp)

usage() {
  echo "usage: make_images.sh OUTDIR [PFS_MAKE_TEST_DOCUMENTS]" >&2
  exit 2
}

[[ $# -ge 1 && $# -le 2 && -n $1 ]] || usage
TARGET=$1
MAKE_DOCUMENTS=${2:-${PFS_MAKE_DOCUMENTS:-}}

# shellcheck source-path=SCRIPTDIR
source "$HERE/lib/common.sh"
source "$HERE/lib/fat.sh"
source "$HERE/lib/floppy.sh"
source "$HERE/lib/disk.sh"
source "$HERE/lib/tree.sh"
source "$HERE/lib/optical.sh"
source "$HERE/lib/raw.sh"
source "$HERE/lib/archives.sh"
source "$HERE/lib/bad.sh"

# An OUTDIR that exists must be a set this script made (its manifest's
# header line), so that nothing else is ever removed.
ours() {
  [[ ! -e $1 ]] || [[ -d $1 && -z $(ls -A -- "$1") ]] || head -n 1 "$1/manifest.tsv" 2>/dev/null | grep -q '^image	partition	offset	path'
}
ours "$TARGET" ||
  fail "$TARGET exists and is not a set of test images made by this script; give a new folder or remove it"

for tool in "${TOOLS[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "make_images.sh: $tool is not installed; install the test packages (tools/deps.sh test) to make the test images" >&2
    rm -rf -- "$TARGET"
    exit 77
  fi
done
[[ -z $MAKE_DOCUMENTS || -x $MAKE_DOCUMENTS ]] ||
  fail "the document builder $MAKE_DOCUMENTS is not a program; give pfs_make_test_documents's path or none"

# Fixed times and a fixed zone: every time that a tool takes from the clock
# or the zone (mtools, mkfs.fat, xorriso) comes out the same.
export TZ=UTC LC_ALL=C SOURCE_DATE_EPOCH=662688000   # 1991-01-01 00:00 UTC
export MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1
umask 022

mkdir -p -- "$(dirname -- "$TARGET")"
OUT=$(mktemp -d "$(dirname -- "$TARGET")/.container-images.XXXXXX")
chmod 755 "$OUT"
trap 'rm -rf -- "$OUT"' EXIT
ORIG=$OUT/originals WORK=$OUT/.work MANIFEST=$OUT/manifest.tsv
mkdir -p "$ORIG" "$WORK" "$OUT/bad"
printf 'image\tpartition\toffset\tpath\toriginal\tstate\toutcome\tnote\n' >"$MANIFEST"

make_originals() {
  local i=0 name
  for name in letter-write-a memo-write-b report-professional-write-1 minutes-professional-write-2 \
    log-ibm-writing-assistant newsletter-first-choice-3 notice-first-choice-2; do
    i=$((i + 1))
    original "$name.pfs" "$SAMPLES/$name.pfs" "1990-0$i-1$i 09:$((10 + i)):2$i"
  done
  printf 'Floppy of the office, 1991.\r\nLetters in LETTERS, drafts in DRAFTS.\r\n' >"$ORIG/readme.txt"
  for i in 1 2 3 4 5 6; do
    head -c 512 < <(yes "filler $i") >"$ORIG/filler$i.txt"
  done
  touch -d "1991-01-02 08:00:00" "$ORIG"/*.txt
  if [[ -n $MAKE_DOCUMENTS ]]; then
    "$MAKE_DOCUMENTS" "$WORK/documents" >/dev/null
    for name in write-a.doc first-choice-3.doc; do
      original "$name" "$WORK/documents/$name" "1992-05-06 07:08:09"
    done
  fi
}

make_originals
make_floppy144
make_floppy720
make_hd
make_iso
make_ewf
make_carve
make_archives
make_bad
rm -rf -- "$WORK"

rm -rf -- "$TARGET"
mv -- "$OUT" "$TARGET"
trap - EXIT
echo "make_images.sh: the test images are in $TARGET ($(($(wc -l <"$TARGET/manifest.tsv") - 1)) rows in manifest.tsv)"
