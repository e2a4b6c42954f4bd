#!/bin/sh
# A 1.44 MB FAT12 floppy made with mtools, as the C interface's image test
# reads it: a document in a folder, one under a long name, a file that is
# no document, and a document deleted with mdel (its short name's first
# letter lost, no long name left).
# Usage: make_floppy.sh IMAGE SAMPLES
set -eu
image=$1 samples=$2
rm -f "$image.part"
export MTOOLS_SKIP_CHECK=1
mformat -C -i "$image.part" -f 1440 ::
mmd -i "$image.part" ::LETTERS
mcopy -i "$image.part" "$samples/memo-write-b.pfs" ::LETTERS/MEMO.PFS
mcopy -i "$image.part" "$samples/letter-write-a.pfs" "::Letter to the bank.pfs"
mcopy -i "$image.part" "$samples/README.md" ::README.TXT
mcopy -i "$image.part" "$samples/notice-first-choice-2.pfs" ::NOTICE.PFS
mdel -i "$image.part" ::NOTICE.PFS
mv "$image.part" "$image"
