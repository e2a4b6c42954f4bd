# shellcheck shell=bash
# The archives, each made by its own tool from the staging tree: docs.zip
# (zip, without the Unix extra fields, whose access and change times
# would differ from run to run), docs.lzh (jlha, LH5), docs.7z (7zz), docs.tar and docs.tar.gz
# (tar, gzip), and two nested: nested.tar.gz with docs.zip inside it, and
# floppy-720.zip with the 720 KB floppy inside it.  Sourced by
# make_images.sh.

# bsdtar_listing ARCHIVE: the members' paths as libarchive lists them, the
# folders' trailing slashes dropped.
bsdtar_listing() {
  bsdtar -tf "$1" | sed 's|/$||'
}

# expect_tree WHAT LISTING [PREFIX]: the listing holds every document of
# the tree (after PREFIX).
expect_tree() {
  local paths
  mapfile -t paths < <(tree_paths "${3:-}")
  expect_listed "$1" "$2" "${paths[@]}"
}

make_flat_archives() {
  local tree=$WORK/tree list=$WORK/tree.list
  tree_files "$tree" >"$list"
  (cd "$tree" && zip -X -q "$OUT/docs.zip" -@ <"$list")
  (cd "$tree" && tar -cf "$OUT/docs.tar" --format=ustar --no-recursion --owner=0 --group=0 \
    --numeric-owner -T "$list")
  gzip -n -9 -c "$OUT/docs.tar" >"$OUT/docs.tar.gz"
  (cd "$tree" && 7zz a -t7z -bd -bso0 -bsp0 -mtc=off -mta=off "$OUT/docs.7z" "@$list")
  # jlha takes the files (its folders come with their paths).
  (cd "$tree" && while IFS= read -r path; do if [[ -f $path ]]; then printf "%s\0" "$path"; fi; done <"$list" |
    xargs -0 jlha a "$OUT/docs.lzh" >/dev/null)
  local archive
  for archive in docs.zip docs.tar docs.tar.gz docs.lzh docs.7z; do
    tree_rows "$archive" ""
    expect_tree "$archive (bsdtar)" "$(bsdtar_listing "$OUT/$archive")"
  done
  expect_tree "docs.7z (7zz)" "$(7zz l -slt "$OUT/docs.7z" | sed -n 's/^Path = //p')"
  lhasa_check
  grep -q -- '-lh5-' <<<"$(lhasa v "$OUT/docs.lzh")" || fail "docs.lzh: jlha did not compress with LH5"
}

# lhasa_check: lhasa lists each document of the tree.  It shows a name
# that an MS-DOS header holds in capitals in small letters: compared in
# small letters.
lhasa_check() {
  local listing path
  listing=$(lhasa l "$OUT/docs.lzh" | tr '[:upper:]' '[:lower:]')
  while IFS= read -r path; do
    grep -qF -- " ${path,,}" <<<"$listing" || fail "docs.lzh: lhasa does not list '$path': $listing"
  done < <(tree_paths "")
}

make_nested_archives() {
  local nest=$WORK/nest
  mkdir -p "$nest"
  cp -p "$OUT/docs.zip" "$nest/docs.zip"
  cp -p "$ORIG/memo-write-b.pfs" "$nest/LOOSE.PFS"
  touch -d "1991-01-04 12:00:00" "$nest/docs.zip"
  (cd "$nest" && tar -cf - --format=ustar --owner=0 --group=0 --numeric-owner docs.zip LOOSE.PFS) |
    gzip -n -9 >"$OUT/nested.tar.gz"
  tree_rows nested.tar.gz "docs.zip|"
  row nested.tar.gz -1 0 LOOSE.PFS originals/memo-write-b.pfs live whole
  expect_listed "nested.tar.gz" "$(bsdtar_listing "$OUT/nested.tar.gz")" docs.zip LOOSE.PFS
  expect_tree "nested.tar.gz's docs.zip" "$(bsdtar -xOf "$OUT/nested.tar.gz" docs.zip | bsdtar -tf - | sed 's|/$||')"

  cp -p "$OUT/floppy-720.img" "$nest/floppy-720.img"
  touch -d "1991-01-04 12:00:00" "$nest/floppy-720.img"
  (cd "$nest" && zip -X -q "$OUT/floppy-720.zip" floppy-720.img)
  awk -F'\t' -v OFS='\t' '$1 == "floppy-720.img" {$1 = "floppy-720.zip"; $4 = "floppy-720.img|" $4; print}' \
    "$MANIFEST" >"$WORK/zip-rows"
  cat "$WORK/zip-rows" >>"$MANIFEST"
  bsdtar -xOf "$OUT/floppy-720.zip" floppy-720.img | cmp -s - "$OUT/floppy-720.img" ||
    fail "floppy-720.zip: its floppy-720.img is not the 720 KB floppy"
}

make_archives() {
  make_flat_archives
  make_nested_archives
}
