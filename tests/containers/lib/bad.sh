# shellcheck shell=bash
# The damaged images of bad/, each with a problem row, and rows for the
# documents that must still convert from it.  Sourced by make_images.sh.

# problem IMAGE NOTE: the manifest's row of a damaged image.
problem() {
  row "$1" -1 0 "" "" bad problem "$2"
}

# copy_rows FROM TO AWK-CONDITION: FROM's rows that meet the condition
# again as TO's.
copy_rows() {
  awk -F'\t' -v OFS='\t' -v from="$1" -v to="$2" "\$1 == from && ($3) {\$1 = to; print}" "$MANIFEST" >"$WORK/rows"
  cat "$WORK/rows" >>"$MANIFEST"
}

make_truncated() {
  local half=737280
  head -c "$half" "$OUT/floppy-144.img" >"$OUT/bad/truncated.img"
  tail -c +$((half + 1)) "$OUT/floppy-144.img" | tr -d '\0' | cmp -s - /dev/null ||
    fail "bad/truncated.img: floppy-144.img holds data past its middle, which the cut would lose"
  problem bad/truncated.img "floppy-144.img cut in half: its file system reaches past the end; every file lay in the first half"
  copy_rows floppy-144.img bad/truncated.img 1
}

# Both FATs overwritten past their first three bytes (the media byte and
# the end marker): the first with 0xF7 bytes, the second with noise.
make_bad_fat() {
  local image=$OUT/bad/bad-fat.img fat_bytes=$((9 * 512))
  cp "$OUT/floppy-144.img" "$image"
  head -c $((fat_bytes - 3)) /dev/zero | tr '\0' '\367' |
    dd of="$image" bs=1 seek=$((512 + 3)) conv=notrunc status=none
  noise bad-fat $((fat_bytes - 3)) "$WORK/fat-noise"
  dd if="$WORK/fat-noise" of="$image" bs=1 seek=$((512 + fat_bytes + 3)) conv=notrunc status=none
  cmp -s "$image" "$OUT/floppy-144.img" && fail "bad/bad-fat.img: the FATs were not overwritten"
  problem bad/bad-fat.img "floppy-144.img with both FATs overwritten (0xF7 bytes, then noise): every chain is garbage"
}

make_loop() {
  local image=$OUT/bad/loop.img patched
  cp "$OUT/floppy-144.img" "$image"
  patched=$(cd "$HERE" && python3 fat_loop.py "$image" /LETTERS/OLD /WORK) ||
    fail "bad/loop.img: the loop patch failed"
  problem bad/loop.img "floppy-144.img with loops: $patched"
  # shellcheck disable=SC2016 # an awk condition
  copy_rows floppy-144.img bad/loop.img '$4 ~ /^\/DOCS\// || $4 == "/NOTICE.PFS"'
}

# An 8 MB disk whose table has a good FAT12 partition and a second one
# reaching to 64 MB: made on a 64 MB file, which is then cut.
make_past_end() {
  local image=$OUT/bad/past-end.img
  partition_table "$image" 131072 2048:4096:1 16384:114688:6
  fat_partition "$image" 0 2048 4096 12 PFSGOOD
  # shellcheck disable=SC2034 # the rows' image name, which live takes
  MNAME=bad/past-end.img
  live letter-write-a.pfs /LETTER.PFS
  live notice-first-choice-2.pfs "/Notice of the meeting.pfs"
  check_fat_volume
  truncate -s $((16384 * 512)) "$image"
  problem bad/past-end.img "partition 1 (sectors 16384-131071) reaches past the image's end (16384 sectors); partition 0 is good"
}

make_bad() {
  make_truncated
  make_bad_fat
  make_loop
  make_past_end
  head -c 1474560 /dev/zero >"$OUT/bad/zeros.img"
  problem bad/zeros.img "1.44 MB of zeros"
  printf 'Shopping list\n\nbread\nmilk\nfloppy disks, 3.5 inch\n' >"$OUT/bad/not-an-image.img"
  problem bad/not-an-image.img "a text file named as an image"
}
