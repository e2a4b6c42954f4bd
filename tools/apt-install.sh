#!/usr/bin/env bash
# Installs those of the Debian packages named on the command line that are
# not installed yet, with apt-get (as root, or through sudo).  Fails, saying
# which packages, when they cannot be installed.
#
#   bash tools/apt-install.sh PACKAGE...
#
# A PACKAGE may be alternatives, FIRST|OTHER...: any one of them installed
# will do, and FIRST is installed when none is (for packages that conflict
# with each other, such as Writer with and without its window, so that the
# one a user has is never replaced).
#
# Environment: PFS_APT_DRY_RUN=1 only prints what would be installed
# ("Would install: ..." or "Nothing to install"), installing nothing.
set -euo pipefail
me=$(basename "${PFS_APT_CALLER:-$0}")

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for wanted in "$@"; do
  IFS='|' read -r -a alternatives <<< "$wanted"
  found=""
  for p in "${alternatives[@]}"; do
    if installed "$p"; then found=$p; break; fi
  done
  [ -n "$found" ] || missing+=("${alternatives[0]}")
done
if [ "${PFS_APT_DRY_RUN:-}" = 1 ]; then
  if [ ${#missing[@]} -eq 0 ]; then echo "Nothing to install"; else echo "Would install: ${missing[*]}"; fi
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "$me: missing packages ${missing[*]}; run this script as root (or install sudo) to install them" >&2
    exit 1
  fi
  sudo="sudo"
fi
if ! { $sudo apt-get update -qq &&
       DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
         -o DPkg::Lock::Timeout=600 "${missing[@]}"; }; then
  echo "$me: could not install ${missing[*]} with apt-get (see above); install them and run again" >&2
  exit 1
fi
