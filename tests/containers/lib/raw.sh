# shellcheck shell=bash
# carve-raw.img: 4 MB of fixed noise and no file system, with documents
# written at odd sectors, the last one cut by the image's end.  Sourced by
# make_images.sh.

CARVE_SECTORS=8192
# ORIGINAL:SECTOR, each sector odd.
CARVE_PLACES=(letter-write-a.pfs:1001 notice-first-choice-2.pfs:4097 memo-write-b.pfs:8189)

make_carve() {
  local image=$OUT/carve-raw.img place original sector size room kept
  noise carve-raw $((CARVE_SECTORS * 512)) "$image"
  for place in "${CARVE_PLACES[@]}"; do
    original=${place%%:*} sector=${place#*:}
    size=$(stat -c %s "$ORIG/$original")
    room=$(((CARVE_SECTORS - sector) * 512))
    kept=$((size < room ? size : room))
    head -c "$kept" "$ORIG/$original" |
      dd of="$image" bs=512 seek="$sector" conv=notrunc iflag=fullblock status=none
    if ((size <= room)); then
      row carve-raw.img -1 0 "@$((sector * 512))" "originals/$original" carved whole "sector $sector"
    else
      row carve-raw.img -1 0 "@$((sector * 512))" "originals/$original" carved cut \
        "sector $sector: the image ends after $room of its $size bytes"
    fi
    dd if="$image" skip=$((sector * 512)) count="$kept" iflag=skip_bytes,count_bytes status=none >"$WORK/carved"
    head -c "$kept" "$ORIG/$original" | cmp -s - "$WORK/carved" ||
      fail "carve-raw.img: $original is not at sector $sector"
  done
  [[ $(stat -c %s "$image") == $((CARVE_SECTORS * 512)) ]] || fail "carve-raw.img: dd changed its size"
}
