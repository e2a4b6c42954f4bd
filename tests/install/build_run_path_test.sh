#!/bin/sh
# The build tree's pfsconv and Python module, started in a folder that
# holds a library of a name they need (here a bogus libstdc++.so.6), load
# the system's and not that one: their run paths name no empty entry, which
# would be the current folder.  pfsconv, found on PATH in a folder that
# holds a file named pfsconv and a filter module, loads the module of its
# own tree, not that one.
# Arguments: pfsconv, the filter module, a document, the Python, the build
# tree's Python folder.
set -eu
pfsconv=$1 module=$2 document=$3 python=${4:-} pythonpath=${5:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "not a library" > "$tmp/libstdc++.so.6"
cd "$tmp"
if ! out=$("$pfsconv" --version 2>&1); then
  echo "FAIL: pfsconv run in a folder holding libstdc++.so.6 did not start: $out" >&2
  exit 1
fi
cp "$module" "$tmp/libpfsfilter.so"
echo "not pfsconv" > "$tmp/pfsconv"
opened=$(env -u PFSFILTER_MODULE PATH="$(dirname "$pfsconv"):$PATH" LD_DEBUG=files pfsconv -q -t text "$document" 2>&1 >/dev/null |
  sed -n 's/^.*file=\(.*libpfsfilter\.so\) \[[0-9]*\]; *dynamically loaded.*$/\1/p')
if [ "$(readlink -f "$opened")" != "$(readlink -f "$module")" ]; then
  echo "FAIL: pfsconv found on PATH, run in a folder holding libpfsfilter.so and a file named pfsconv, loaded '$opened', not $module" >&2
  exit 1
fi
if [ -n "$python" ]; then
  if ! out=$(env PYTHONPATH="$pythonpath" "$python" -c "import pfsfilter" 2>&1); then
    echo "FAIL: the Python module imported in a folder holding libstdc++.so.6 did not load: $out" >&2
    exit 1
  fi
fi
echo "ok"
