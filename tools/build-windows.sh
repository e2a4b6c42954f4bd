#!/usr/bin/env bash
# Cross-builds the module, its tests and pfsconv for Windows with mingw-w64:
# build-win32/ (i686) and build-win64/ (x86-64), each with bin/pfsfilter.dll
# and bin/pfsconv.exe.  Installs what is missing from Debian first: the
# compilers, GoogleTest's sources, and Wine with the i386 architecture for
# the 32-bit programs (the tests run under Wine).
#
# Environment: PFS_JOBS (default: all processors); PFS_LINUX_BUILD_DIR, a
# Linux build of this tree (absolute), sets up the tests that compare the
# DLLs with the Linux module.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PFS_JOBS:-$(nproc)}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "build-windows.sh: adding the i386 architecture for 32-bit Wine"
  if ! $sudo dpkg --add-architecture i386; then
    echo "build-windows.sh: could not add the i386 architecture; run as root (or with sudo): dpkg --add-architecture i386" >&2
    exit 1
  fi
  $sudo apt-get update -qq
fi
PFS_APT_CALLER=build-windows.sh bash tools/apt-install.sh cmake ninja-build binutils mingw-w64 \
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix \
  wine wine64 wine32:i386 libgtest-dev python3

for width in 32 64; do
  case $width in
    32) toolchain=cmake/mingw-i686.cmake ;;
    64) toolchain=cmake/mingw-x86_64.cmake ;;
  esac
  dir=build-win$width
  echo "== Windows $width-bit build ($dir)"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DPFS_WERROR=ON -DPFS_BUILD_BENCH=OFF -DPFS_LINUX_BUILD_DIR="${PFS_LINUX_BUILD_DIR:-}"
  cmake --build "$dir" -j "$jobs"
done
