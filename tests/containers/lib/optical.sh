# shellcheck shell=bash
# cd.iso, an ISO 9660 image with Joliet names and no Rock Ridge, made by
# xorriso (whose times follow SOURCE_DATE_EPOCH), and floppy.E01, the
# 1.44 MB floppy acquired by ewfacquire.  Sourced by make_images.sh.

make_iso() {
  local image=$OUT/cd.iso listing paths
  make_tree "$WORK/tree"
  xorriso -report_about SORRY -outdev "$image" -joliet on -rockridge off -volid PFSCD \
    -map "$WORK/tree" / -commit >/dev/null 2>"$WORK/xorriso.log" ||
    fail "cd.iso: xorriso failed: $(cat "$WORK/xorriso.log")"
  tree_rows cd.iso /
  listing=$(isoinfo -J -f -i "$image")
  mapfile -t paths < <(tree_paths /)
  expect_listed "cd.iso (Joliet)" "$listing" "${paths[@]}"
  grep -q '^NO Rock Ridge' <<<"$(isoinfo -d -i "$image")" || fail "cd.iso: has Rock Ridge, which it should not"
}

# The acquisition's notes are fixed; its date and the acquiring system's
# name are the run's own (ewfacquire has no option for them).
make_ewf() {
  ewfacquire -u -q -t "$OUT/floppy" -f encase6 -c fast -C PFS-1 -D "floppy-144.img" \
    -e "make_images.sh" -E 1 -N "the 1.44 MB test floppy" -m removable -M physical \
    "$OUT/floppy-144.img" </dev/null >"$WORK/ewfacquire.log" 2>&1 ||
    fail "floppy.E01: ewfacquire failed: $(tail -n 5 "$WORK/ewfacquire.log")"
  [[ -f $OUT/floppy.E01 ]] || fail "floppy.E01: ewfacquire made no floppy.E01"
  local sum
  sum=$(md5sum <"$OUT/floppy-144.img" | cut -d' ' -f1)
  grep -q "MD5:[[:space:]]*$sum" <<<"$(ewfinfo "$OUT/floppy.E01")" ||
    fail "floppy.E01: its MD5 is not floppy-144.img's ($sum)"
  awk -F'\t' -v OFS='\t' '$1 == "floppy-144.img" {$1 = "floppy.E01"; print}' "$MANIFEST" >"$WORK/ewf-rows"
  cat "$WORK/ewf-rows" >>"$MANIFEST"
}
