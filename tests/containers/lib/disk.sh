# shellcheck shell=bash
# hd-fat16.img: a 40 MB hard disk (sparse) with a DOS partition table made
# by sfdisk, a FAT16 partition from sector 2048 and a small FAT12 one after
# it, made by mkfs.fat at their offsets and filled by mtools.  Sourced by
# make_images.sh.

HD_SECTORS=81920
HD_PARTS=(2048:61440:6:16:PFSHD 63488:8192:1:12:PFSSMALL)

# fat_partition IMAGE SLOT START SIZE BITS LABEL: a FAT file system in the
# partition, its hidden sectors the partition's start, as DOS writes them.
# mkfs.fat takes its times and serial from the clock unless --invariant,
# which fixes both; mlabel then gives each volume a serial of its own.
fat_partition() {
  mkfs.fat -F "$5" --offset="$3" -h "$3" --invariant -n "$6" "$1" $(($4 / 2)) >/dev/null 2>&1 ||
    fail "$1: mkfs.fat cannot make the FAT$5 file system of partition $2"
  fat_volume "$(basename "$1")" "$1" "$2" $(($3 * 512))
  m mlabel -N "5046533$2" "::$6"
}

# partition_table IMAGE SECTORS PARTITION...: a DOS partition table (sfdisk)
# with one partition per START:SIZE:TYPE.
partition_table() {
  local image=$1 part start size type
  truncate -s $(($2 * 512)) "$image"
  {
    printf 'label: dos\nlabel-id: 0x5046530a\nunit: sectors\n\n'
    for part in "${@:3}"; do
      IFS=: read -r start size type _ <<<"$part"
      printf 'start=%s, size=%s, type=%s\n' "$start" "$size" "$type"
    done
  } | sfdisk -q "$image" >/dev/null || fail "$image: sfdisk cannot write the partition table"
}

make_hd() {
  local image=$OUT/hd-fat16.img start size type bits label
  partition_table "$image" "$HD_SECTORS" "${HD_PARTS[@]}"
  IFS=: read -r start size type bits label <<<"${HD_PARTS[0]}"
  fat_partition "$image" 0 "$start" "$size" "$bits" "$label"
  m mmd ::/WRITE "::/Professional Write" ::/FIRST ::/FIRST/CHOICE
  live letter-write-a.pfs /WRITE/LETTER.PFS
  live memo-write-b.pfs "/WRITE/Memo to staff.pfs"
  live report-professional-write-1.pfs "/Professional Write/Quarterly report.pfs"
  live minutes-professional-write-2.pfs "/Professional Write/MINUTES.PFS"
  live newsletter-first-choice-3.pfs /FIRST/CHOICE/NEWS.PFS
  if [[ -n $MAKE_DOCUMENTS ]]; then
    m mmd ::/BIG
    live write-a.doc /BIG/WRITE-A.DOC
    live first-choice-3.doc "/BIG/First Choice three.doc"
  fi
  check_fat_volume
  IFS=: read -r start size type bits label <<<"${HD_PARTS[1]}"
  fat_partition "$image" 1 "$start" "$size" "$bits" "$label"
  live notice-first-choice-2.pfs /NOTICE.PFS
  live log-ibm-writing-assistant.pfs /LOG.PFS
  check_fat_volume
  check_partitions "$image" "${HD_PARTS[@]}"
}

# check_partitions IMAGE PARTITION...: sfdisk reads back the partitions given.
check_partitions() {
  local listing part start size type want=()
  listing=$(sfdisk -d "$1" 2>/dev/null | sed -nE 's/.*start= *([0-9]+), size= *([0-9]+), type=([0-9a-f]+).*/\1:\2:\3/p')
  for part in "${@:2}"; do
    IFS=: read -r start size type _ <<<"$part"
    want+=("$start:$size:$type")
  done
  expect_listed "$(basename "$1") (partition table)" "$listing" "${want[@]}"
}
