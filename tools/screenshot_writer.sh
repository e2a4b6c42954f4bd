#!/usr/bin/env bash
# Takes docs/libreoffice-writer.png: Writer, under Xvfb, showing a sample
# opened through the extension (build/libreoffice/pfsfilter.oxt) in a fresh
# private profile.
#
# Needs a LibreOffice with a window (the Debian package libreoffice-writer;
# the -nogui one has none), xvfb (xvfb-run) and imagemagick (import).
# PFS_OFFICE_PROGRAM names another LibreOffice program folder whose soffice
# shows the window (the extension is added with the unopkg on PATH).
# As root, LibreOffice runs as the user nobody (unopkg refuses root).
#
# tools/screenshot_writer.sh [BUILD_DIR [SAMPLE [OUTPUT.png]]]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
sample=${2:-samples/letter-write-a.pfs}
output=${3:-docs/libreoffice-writer.png}
program=${PFS_OFFICE_PROGRAM:-/usr/lib/libreoffice/program}
for tool in xvfb-run import unopkg "$program/soffice"; do
  command -v "$tool" >/dev/null || { echo "screenshot_writer.sh: $tool is missing; install xvfb, imagemagick and libreoffice-writer" >&2; exit 1; }
done
[ -f "$build/libreoffice/pfsfilter.oxt" ] || { echo "screenshot_writer.sh: build $build first (no $build/libreoffice/pfsfilter.oxt)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/libreoffice/pfsfilter.oxt" "$work/"
cp "$sample" "$work/LETTER.DOC"
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$work"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
profile="file://$work/profile"
"${as[@]}" env HOME="$work" unopkg add "-env:UserInstallation=$profile" "$work/pfsfilter.oxt"
"${as[@]}" env HOME="$work" xvfb-run -a -s "-screen 0 1280x860x24" bash -c '
  "$1" --norestore --nologo "-env:UserInstallation=$2" "$3/LETTER.DOC" &
  sleep 25
  import -window root "$3/shot.png"
  kill $! || true' _ "$program/soffice" "$profile" "$work"
cp "$work/shot.png" "$output"
echo "wrote $output"
