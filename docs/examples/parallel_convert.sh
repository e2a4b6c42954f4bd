#!/bin/sh
# Converts the documents listed on standard input (one path a line, named
# one way, as find prints them) with pfsconv, in chunks run by GNU parallel
# on this machine or on several:
#
#   cd /srv/archive
#   find . -type f | PFS_PARALLEL_OPTIONS="-S :,host1,host2 -N 500" \
#       parallel_convert.sh /srv/converted /srv/reports --to odt
#   cat /srv/reports/part-*.jsonl > report.jsonl
#
# Arguments: the output folder, the folder of the chunks' reports, then
# options for pfsconv.  PFS_PARALLEL_OPTIONS holds parallel's own (default
# "-N 500", 500 groups a chunk); PFSCONV names pfsconv (default: on PATH).
# The machines share the archive and the output folder under the same
# paths; each chunk runs in this folder and writes its own report.
#
# Inputs that would have the same output (LETTER.DOC and LETTER.TXT both
# give LETTER.odt) always go to one chunk, in one order: pfsconv then gives
# the second its own name (LETTER.TXT.odt), as one run over the whole list
# would, instead of two runs on two machines racing for one file.  A chunk
# of nothing but non-documents ends with status 1, which is no failure.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: parallel_convert.sh OUTPUT_DIR REPORT_DIR [PFSCONV_OPTIONS...] < LIST" >&2
  exit 2
fi
out=$1 reports=$2
shift 2
mkdir -p "$reports"
# The name without its extension, as pfsconv's batch names outputs: a Perl
# expression on $_, for the sort below and for parallel's --group-by.
PFS_STEM='s/(?<=[^\/])\.[^.\/]*$//'
export PFS_STEM
# shellcheck disable=SC2086  # the options are a list of words
perl -e 'sub stem { local $_ = shift; eval $ENV{PFS_STEM}; return $_ }
         chomp(my @names = <STDIN>);
         print map { "$_\n" } sort { stem($a) cmp stem($b) or $a cmp $b } grep { length } @names' |
  parallel --will-cite --pipe --group-by "$PFS_STEM" ${PFS_PARALLEL_OPTIONS:--N 500} --halt never \
    --workdir "$PWD" -q sh -c '"$0" "$@" || { s=$?; [ "$s" -eq 1 ] || exit "$s"; }' \
    "${PFSCONV:-pfsconv}" --files-from - --output-dir "$out" \
    --report "$reports/part-{#}.jsonl" "$@"
