#!/usr/bin/env bash
# Builds the page (web/) into build-web/site/: index.html, its script,
# worker, style and the WebAssembly program, a site that any static server
# serves.  That folder holds the page alone; the build tree (build-web/cmake)
# and Emscripten's cache (build-web/em-cache) stand beside it, so that
# serving the site serves none of them.  Installs Debian's emscripten when
# it is missing.  Emscripten's system libraries are compiled into the cache
# on the first run (a minute or more); nothing is downloaded.
#
# Environment: PFS_WEB_DIR (default build-web), PFS_JOBS (default 6).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${PFS_WEB_DIR:-build-web}
jobs=${PFS_JOBS:-6}

# Debian's emscripten, and what builds the code page table generator.
PFS_APT_CALLER=build-web.sh bash tools/apt-install.sh emscripten g++ cmake ninja-build

# Debian's emscripten keeps a read-only, frozen cache of system libraries;
# a cache of our own lets it build what it needs.  Its JavaScript tools need
# Debian's node modules (acorn), which a nodejs from elsewhere does not look
# for by itself.
mkdir -p "$out/em-cache"
export EM_CACHE="$PWD/$out/em-cache" EM_FROZEN_CACHE=""
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

emcmake cmake -S . -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPFS_WERROR=ON \
  -DPFS_BUILD_TESTS=OFF -DPFS_BUILD_BENCH=OFF -DPFS_WEB_SITE_DIR="$PWD/$out/site"
cmake --build "$out/cmake" -j "$jobs"
echo "build-web.sh: the page is in $out/site/ (index.html); serve that folder alone, for example:"
echo "  python3 -m http.server --bind 127.0.0.1 --directory $out/site 8000"
