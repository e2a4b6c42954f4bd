# shellcheck shell=bash
# The FAT12 floppies, made with mtools: floppy-144.img, with its deleted,
# reused and fragmented documents, and floppy-720.img.  Sourced by
# make_images.sh.
#
# mtools gives a new file the first free clusters and a new directory entry
# the first free slots, deleted ones included; the order below keeps each
# deleted document's clusters and entries as the step that made it left
# them: every folder is made first (so that none grows later into freed
# clusters), the document whose clusters are to be reused is written into a
# folder of its own and its successor into the root, and the documents
# deleted whole come last, after which nothing is written.

floppy144_live() {
  local dir
  for dir in DOCS LETTERS LETTERS/OLD WORK DRAFTS ARCHIVE; do
    m mmd "::/$dir"
  done
  live letter-write-a.pfs "/DOCS/Letter to the bank.pfs"
  live memo-write-b.pfs /DOCS/MEMO.PFS
  live report-professional-write-1.pfs "/DOCS/Quarterly report.pfs"
  live minutes-professional-write-2.pfs "/LETTERS/OLD/Minutes of the March meeting.pfs"
  live log-ibm-writing-assistant.pfs /LETTERS/OLD/LOG.PFS
  live newsletter-first-choice-3.pfs /LETTERS/NEWS.PFS
  put readme.txt /README.TXT
}

# Six one-cluster fillers, every other one deleted, then a document of five
# clusters: it takes the three gaps and two clusters past them.  The
# deleted fillers' entries remain and start at clusters the document now
# holds.
floppy144_fragmented() {
  local i
  for i in 1 2 3 4 5 6; do
    put "filler$i.txt" "/WORK/FILL$i.TXT"
  done
  m mdel ::/WORK/FILL2.TXT ::/WORK/FILL4.TXT ::/WORK/FILL6.TXT
  put letter-write-a.pfs "/WORK/Scattered letter.pfs"
  local chain
  chain=$(m mshowfat "::/WORK/Scattered letter.pfs")
  [[ $chain =~ \<[0-9]+\>\ \<[0-9]+\> ]] ||
    fail "floppy-144.img: /WORK/Scattered letter.pfs is not fragmented (mshowfat: $chain)"
  row "$MNAME" "$MPART" "$MOFFSET" "/WORK/Scattered letter.pfs" originals/letter-write-a.pfs fragmented whole \
    "clusters $(sed -E 's/.*pfs //' <<<"$chain")"
  local clusters short cluster
  clusters=" $(chain_clusters "$chain") "
  while IFS=$'\t' read -r short cluster _; do
    [[ $clusters == *" $cluster "* ]] ||
      fail "floppy-144.img: deleted /WORK/$short starts at cluster $cluster, not one of Scattered letter.pfs's"
    row "$MNAME" "$MPART" "$MOFFSET" "/WORK/$short" originals/letter-write-a.pfs reused damaged \
      "a deleted filler; its cluster $cluster now holds part of /WORK/Scattered letter.pfs"
  done < <(python3 "$HERE/fat_dir.py" deleted "$MIMG_FILE" "$MOFFSET" /WORK)
}

# A document deleted, then a smaller one written: it takes the first three
# of the deleted one's four clusters, so that what the deleted entry still
# points to begins with another document.
floppy144_reused() {
  put minutes-professional-write-2.pfs "/DRAFTS/Draft minutes.pfs"
  local before after
  before=$(first_cluster "/DRAFTS/Draft minutes.pfs")
  m mdel "::/DRAFTS/Draft minutes.pfs"
  live notice-first-choice-2.pfs /NOTICE.PFS
  after=$(first_cluster /NOTICE.PFS)
  [[ $before == "$after" ]] ||
    fail "floppy-144.img: /NOTICE.PFS starts at cluster $after, not at the deleted draft's $before"
  expect_deleted /DRAFTS "Draft minutes.pfs" used
  row "$MNAME" "$MPART" "$MOFFSET" "/DRAFTS/Draft minutes.pfs" originals/minutes-professional-write-2.pfs reused damaged \
    "deleted; its first three clusters ($before on) now hold /NOTICE.PFS"
}

# Two documents deleted whole: one under a long name, which survives in
# the deleted entries, one under an 8.3 name only, which has lost its first
# letter.
floppy144_deleted() {
  put newsletter-first-choice-3.pfs "/ARCHIVE/Old newsletter.pfs"
  put log-ibm-writing-assistant.pfs /ARCHIVE/OLDLOG.PFS
  m mdel "::/ARCHIVE/Old newsletter.pfs" ::/ARCHIVE/OLDLOG.PFS
  expect_deleted /ARCHIVE "Old newsletter.pfs" free
  expect_deleted /ARCHIVE _LDLOG.PFS free
  row "$MNAME" "$MPART" "$MOFFSET" "/ARCHIVE/Old newsletter.pfs" originals/newsletter-first-choice-3.pfs deleted whole \
    "the long name survives in the deleted entries"
  row "$MNAME" "$MPART" "$MOFFSET" /ARCHIVE/_LDLOG.PFS originals/log-ibm-writing-assistant.pfs deleted whole \
    "8.3 name only, written OLDLOG.PFS: its first letter is lost"
}

make_floppy144() {
  fat_volume floppy-144.img "$OUT/floppy-144.img" -1 0
  m mformat -C -f 1440 -N 50465301 -v PFSDOCS ::
  floppy144_live
  floppy144_fragmented
  floppy144_reused
  floppy144_deleted
  check_fat_volume
}

make_floppy720() {
  fat_volume floppy-720.img "$OUT/floppy-720.img" -1 0
  m mformat -C -f 720 -N 50465302 -v PFS720 ::
  m mmd ::/REPORTS
  live letter-write-a.pfs /LETTER.PFS
  live memo-write-b.pfs "/Memo to staff.pfs"
  live report-professional-write-1.pfs /REPORTS/PW1.PFS
  check_fat_volume
}
