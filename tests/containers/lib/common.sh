# shellcheck shell=bash
# What every part of make_images.sh shares: failing loudly, the originals
# with their fixed times, the manifest's rows and the checks of a tool's
# listing against them.  Sourced by make_images.sh; expects OUT (the folder
# being made), ORIG (OUT/originals) and MANIFEST.

fail() {
  echo "make_images.sh: $*" >&2
  exit 1
}

# original NAME SOURCE DATE: copies a document into the originals, where
# the tests convert it as a plain file, with a fixed modification time
# that every image and archive then keeps.
original() {
  cp "$2" "$ORIG/$1"
  touch -d "$3" "$ORIG/$1"
}

# row IMAGE PARTITION OFFSET PATH ORIGINAL STATE OUTCOME [NOTE]: one line
# of the manifest (columns in make_images.sh's header).
row() {
  [[ $# -ge 7 ]] || fail "row: 7 fields needed, got $*"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" "$6" "$7" "${8:-}" >>"$MANIFEST"
}

# expect_listed WHAT LISTING PATH...: each PATH is a whole line of LISTING
# (what a tool printed), else the image is not what the manifest says.
expect_listed() {
  local what=$1 listing=$2
  shift 2
  local path
  for path in "$@"; do
    grep -Fxq -- "$path" <<<"$listing" || fail "$what: '$path' is not where the manifest says; the tool lists:
$listing"
  done
}

# expect_unlisted WHAT LISTING PATH...: no PATH is a line of LISTING.
expect_unlisted() {
  local what=$1 listing=$2
  shift 2
  local path
  for path in "$@"; do
    if grep -Fxq -- "$path" <<<"$listing"; then
      fail "$what: '$path' should be gone but the tool still lists it"
    fi
  done
}

# expect_same WHAT FILE1 FILE2: the two hold the same bytes.
expect_same() {
  cmp -s -- "$2" "$3" || fail "$1: $2 and $3 differ"
}

# Deterministic noise of SIZE bytes (a fixed-seed generator, the same on
# every machine) into FILE.
noise() {
  python3 "$HERE/noise.py" "$1" "$2" >"$3"
}

# manifest_paths IMAGE OFFSET STATE...: the paths of the manifest's rows of
# IMAGE's volume at OFFSET in any of the STATEs.
manifest_paths() {
  local image=$1 offset=$2
  shift 2
  awk -F'\t' -v image="$image" -v offset="$offset" -v states=" $* " \
    '$1 == image && $3 == offset && index(states, " " $6 " ") {print $4}' "$MANIFEST"
}
