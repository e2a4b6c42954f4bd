# shellcheck shell=bash
# The folder tree that the CD image and the archives hold, laid out in a
# staging folder with the originals' times.  Sourced by make_images.sh.

# Each document of the tree: its original, then its path in the tree.
TREE_DOCS=(
  "letter-write-a.pfs|DOCS/Letter to the bank.pfs"
  "memo-write-b.pfs|DOCS/MEMO.PFS"
  "minutes-professional-write-2.pfs|LETTERS/1990/Minutes of the March meeting.pfs"
  "log-ibm-writing-assistant.pfs|LETTERS/1990/LOG.PFS"
  "newsletter-first-choice-3.pfs|First Choice/newsletter.pfs"
)

# make_tree DIR: the tree in DIR (made anew), with README.TXT beside the
# documents, every folder dated too.
make_tree() {
  local dir=$1 entry original path
  rm -rf -- "$dir"
  mkdir -p -- "$dir"
  for entry in "${TREE_DOCS[@]}"; do
    original=${entry%%|*} path=${entry#*|}
    mkdir -p -- "$dir/$(dirname -- "$path")"
    cp -p -- "$ORIG/$original" "$dir/$path"
  done
  cp -p -- "$ORIG/readme.txt" "$dir/README.TXT"
  find "$dir" -type d -exec touch -d "1991-01-03 12:00:00" {} +
}

# tree_files DIR: every file and folder below DIR, sorted, one a line, as
# paths relative to DIR: the order the archivers are given.
tree_files() {
  (cd -- "$1" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
}

# tree_rows IMAGE PREFIX: a live row of IMAGE for each document of the
# tree, its path PREFIX and the tree's path.
tree_rows() {
  local entry
  for entry in "${TREE_DOCS[@]}"; do
    row "$1" -1 0 "$2${entry#*|}" "originals/${entry%%|*}" live whole
  done
}

# tree_paths PREFIX: the documents' paths in the tree, after PREFIX.
tree_paths() {
  local entry
  for entry in "${TREE_DOCS[@]}"; do
    echo "$1${entry#*|}"
  done
}
