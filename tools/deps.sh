#!/usr/bin/env bash
# Installs, where missing, the Debian packages that the build, the tests and
# the tools need.  Safe to run again; needs root (or sudo) only when
# something is missing.
set -euo pipefail

packages=(
  build-essential binutils cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librevenge-dev libodfgen-dev libzip-dev libssl-dev libxml2-dev
  python3 libxml2-utils file parallel time
  libreoffice-writer-nogui chromium poppler-utils
)

PFS_APT_CALLER=deps.sh exec bash "$(dirname "$0")/apt-install.sh" "${packages[@]}"
