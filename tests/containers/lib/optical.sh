# shellcheck shell=bash
# The ISO 9660 images, made by xorriso (whose times follow
# SOURCE_DATE_EPOCH): cd.iso with Joliet names and no Rock Ridge, cd-rr.iso
# with Rock Ridge names and no Joliet; and floppy.E01, the 1.44 MB floppy
# acquired by ewfacquire.  Sourced by make_images.sh.

# iso NAME JOLIET ROCKRIDGE: an image of the staging tree with Joliet and
# Rock Ridge on or off, checked in the names it has.
iso() {
  local image=$OUT/$1 listing paths names=-J
  [[ $2 == on ]] || names=-R
  xorriso -report_about SORRY -outdev "$image" -joliet "$2" -rockridge "$3" -volid PFSCD \
    -map "$WORK/tree" / -commit >/dev/null 2>"$WORK/xorriso.log" ||
    fail "$1: xorriso failed: $(cat "$WORK/xorriso.log")"
  tree_rows "$1" /
  listing=$(isoinfo "$names" -f -i "$image")
  mapfile -t paths < <(tree_paths /)
  expect_listed "$1 (isoinfo $names)" "$listing" "${paths[@]}"
  listing=$(isoinfo -d -i "$image")
  if [[ $3 == off ]]; then
    grep -q '^NO Rock Ridge' <<<"$listing" || fail "$1: has Rock Ridge, which it should not"
  else
    grep -q '^NO Joliet' <<<"$listing" || fail "$1: has Joliet names, which it should not"
  fi
}

# iso_files IMAGE [-R]: each file of the image, its first block and its
# path, as isoinfo lists them (with -R, in their Rock Ridge names; else in
# ISO 9660's own, without the ";1" version).
iso_files() {
  isoinfo ${2:+"$2"} -l -i "$1" | awk '
    /^Directory listing of / { dir = substr($0, 22); next }
    /^-/ && match($0, /\[ *[0-9]+ /) {
      block = substr($0, RSTART + 1, RLENGTH - 2) + 0
      name = substr($0, index($0, "]") + 3)
      sub(/ $/, "", name); sub(/;1$/, "", name)
      print block "\t" dir name
    }' | sort -t $'\t' -k1,1
}

# Readers that take no Rock Ridge names see ISO 9660's own: the rows of
# cd-rr.iso name them in their notes.
note_iso_names() {
  local names
  names=$(join -t $'\t' <(iso_files "$OUT/cd-rr.iso" -R) <(iso_files "$OUT/cd-rr.iso") | cut -f2,3)
  awk -F'\t' -v OFS='\t' -v names="$names" '
    BEGIN { n = split(names, lines, "\n"); for (i = 1; i <= n; i++) { split(lines[i], f, "\t"); iso[f[1]] = f[2] } }
    $1 == "cd-rr.iso" && ($4 in iso) { $8 = "ISO 9660 name: " iso[$4] }
    { print }' "$MANIFEST" >"$WORK/manifest" && mv "$WORK/manifest" "$MANIFEST"
  grep -q "^cd-rr.iso.*ISO 9660 name: /DOCS/MEMO.PFS$" "$MANIFEST" ||
    fail "cd-rr.iso: isoinfo gives no ISO 9660 names for its Rock Ridge names"
}

make_iso() {
  make_tree "$WORK/tree"
  iso cd.iso on off
  iso cd-rr.iso off on
  note_iso_names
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
