#!/bin/sh
# The build tree's pfsconv and Python module, started in a folder that
# holds a library of a name they need (here a bogus libstdc++.so.6), load
# the system's and not that one: their run paths name no empty entry, which
# would be the current folder.
# Arguments: pfsconv, the Python, the build tree's Python folder.
set -eu
pfsconv=$1 python=${2:-} pythonpath=${3:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "not a library" > "$tmp/libstdc++.so.6"
cd "$tmp"
if ! out=$("$pfsconv" --version 2>&1); then
  echo "FAIL: pfsconv run in a folder holding libstdc++.so.6 did not start: $out" >&2
  exit 1
fi
if [ -n "$python" ]; then
  if ! out=$(env PYTHONPATH="$pythonpath" "$python" -c "import pfsfilter" 2>&1); then
    echo "FAIL: the Python module imported in a folder holding libstdc++.so.6 did not load: $out" >&2
    exit 1
  fi
fi
echo "ok"
