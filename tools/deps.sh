#!/usr/bin/env bash
# Installs, where missing, the Debian packages that the project needs:
#   deps.sh build   what building and running pfsconv, the host library and
#                   the Python package need (tools/run.sh)
#   deps.sh test    those, and what the tests, the sanitizer build, the fuzz
#                   targets and the benchmarks need (tools/test.sh; the
#                   default)
# Safe to run again; needs root (or sudo) only when something is missing.
# LibreOffice's Writer does for the tests with its window (libreoffice-writer,
# for people who open documents in it) or without (libreoffice-writer-nogui,
# installed when neither is): the two conflict, so the one there is kept.
# PFS_APT_DRY_RUN=1 prints what would be installed (tools/apt-install.sh).
set -euo pipefail

build_packages=(
  build-essential binutils cmake ninja-build pkg-config
  libminizip-dev libxml2-dev nettle-dev libtsk-dev libarchive-dev
  python3 python3-dev pybind11-dev
)
test_packages=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libzip-dev libssl-dev
  libxml2-utils file parallel time unzip epubcheck
  "libreoffice-writer-nogui|libreoffice-writer" chromium poppler-utils
  python3-pytest python3-mypy python3-dask python3-distributed
  python3-uno libreoffice-script-provider-python shared-mime-info libglib2.0-bin strace
  mtools dosfstools fdisk genisoimage xorriso ewf-tools lhasa jlha-utils 7zip libarchive-tools zip
)

case "${1:-test}" in
  build) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "deps.sh: unknown set '$1'; give build or test" >&2
    exit 2
    ;;
esac

PFS_APT_CALLER=deps.sh exec bash "$(dirname "$0")/apt-install.sh" "${packages[@]}"
