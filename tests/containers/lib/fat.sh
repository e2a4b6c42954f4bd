# shellcheck shell=bash
# What the FAT images share: mtools commands on the volume being made (a
# floppy, or a partition at its offset), placing documents with their
# manifest rows, and checking a volume with mtools and, for its deleted
# entries, fat_dir.py.  Sourced by make_images.sh.

# m COMMAND ARGS...: an mtools command on the image being made ($MIMG, which
# may carry an @@offset).
m() {
  "$1" -i "$MIMG" "${@:2}"
}

# put ORIGINAL PATH: copies an original to PATH (inside the image), keeping
# its time.
put() {
  m mcopy -m "$ORIG/$1" "::$2"
}

# first_cluster PATH: the first cluster of a live file, as mshowfat shows it.
first_cluster() {
  m mshowfat "::$1" | sed -E 's/.*<([0-9]+).*/\1/'
}

# live ORIGINAL PATH...: puts an original at each PATH of the image being
# made, each a live document of the manifest.
live() {
  local original=$1 path
  shift
  for path in "$@"; do
    put "$original" "$path"
    row "$MNAME" "$MPART" "$MOFFSET" "$path" "originals/$original" live whole
  done
}

# chain_clusters MSHOWFAT-LINE: the clusters of mshowfat's runs
# ("<32> <34> <36-38>"), one by one.
chain_clusters() {
  local run
  for run in $(grep -oE '<[0-9]+(-[0-9]+)?>' <<<"$1" | tr -d '<>'); do
    seq "${run%-*}" "${run#*-}"
  done | tr '\n' ' '
}

# expect_deleted FOLDER NAME STATE: a deleted entry of FOLDER goes by NAME
# (its long name, else its short name) and its first cluster is STATE
# (free, or used again).
expect_deleted() {
  local listing
  listing=$(python3 "$HERE/fat_dir.py" deleted "$MIMG_FILE" "$MOFFSET" "$1" | awk -F'\t' '{print ($5 != "" ? $5 : $1) "\t" $4}')
  expect_listed "$MNAME (deleted entries of $1)" "$listing" "$2"$'\t'"$3"
}

# fat_volume NAME IMAGE PARTITION OFFSET: the FAT volume that the next
# commands make and fill: the manifest's image name, the file, the slot in
# the partition table (-1: none) and the volume's first byte.
fat_volume() {
  MNAME=$1 MIMG_FILE=$2 MPART=$3 MOFFSET=$4
  MIMG=$MIMG_FILE
  [[ $MOFFSET == 0 ]] || MIMG="$MIMG_FILE@@$MOFFSET"
}

# check_fat_volume: mdir lists every live and fragmented document of the
# volume's manifest rows, and none of its deleted ones.
check_fat_volume() {
  local listing live gone
  listing=$(m mdir -/ -b :: | sed 's/^:://')
  mapfile -t live < <(manifest_paths "$MNAME" "$MOFFSET" live fragmented)
  mapfile -t gone < <(manifest_paths "$MNAME" "$MOFFSET" deleted reused)
  expect_listed "$MNAME" "$listing" "${live[@]}"
  expect_unlisted "$MNAME" "$listing" "${gone[@]}"
}
