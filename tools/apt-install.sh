#!/usr/bin/env bash
# Installs those of the Debian packages named on the command line that are
# not installed yet, with apt-get (as root, or through sudo).  Fails, saying
# which packages, when they cannot be installed.
#
#   bash tools/apt-install.sh PACKAGE...
set -euo pipefail
me=$(basename "${PFS_APT_CALLER:-$0}")

missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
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
