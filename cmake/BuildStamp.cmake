# pfs_build_stamp(<epoch> <date-var> <time-var>)
#
# The UTC date and time of a moment given in seconds since 1970-01-01, in the
# form of the compiler's __DATE__ and __TIME__: "Mmm dd yyyy" with English
# month abbreviations and a space (not a zero) before a single-digit day, and
# "hh:mm:ss".  The module reports them for its build date and time, so that a
# build made with SOURCE_DATE_EPOCH reproduces byte for byte.  Month names
# come from a fixed list, never from the locale.
function(pfs_build_stamp epoch date_var time_var)
  if(NOT "${epoch}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR
      "SOURCE_DATE_EPOCH is \"${epoch}\", which is not a whole number of seconds "
      "since 1970-01-01 UTC. Set it to one (for instance the time of the last "
      "commit: git log -1 --format=%ct) or unset it to stamp the build with "
      "the compiler's own date and time.")
  endif()

  # string(TIMESTAMP) reads the moment from SOURCE_DATE_EPOCH.
  set(had_epoch FALSE)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(had_epoch TRUE)
    set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  string(TIMESTAMP month "%m" UTC)
  string(TIMESTAMP day "%d" UTC)
  string(TIMESTAMP year "%Y" UTC)
  string(TIMESTAMP clock "%H:%M:%S" UTC)
  if(had_epoch)
    set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
  else()
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()

  if(NOT year MATCHES "^[0-9][0-9][0-9][0-9]$" OR NOT clock MATCHES "^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$")
    message(FATAL_ERROR
      "SOURCE_DATE_EPOCH ${epoch} gives the date ${year}-${month}-${day} ${clock}, "
      "which does not fit the build stamp's four-digit year: set it to a moment "
      "between the years 1970 and 9999.")
  endif()

  set(names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR index "${month} - 1")
  list(GET names ${index} name)
  string(REGEX REPLACE "^0" " " day "${day}")

  set(${date_var} "${name} ${day} ${year}" PARENT_SCOPE)
  set(${time_var} "${clock}" PARENT_SCOPE)
endfunction()

# pfs_configured_build_stamp(<date-var> <time-var>)
#
# The build stamp of this build tree.  SOURCE_DATE_EPOCH in the environment
# of a configure run sets it and is kept in the cache as
# PFS_SOURCE_DATE_EPOCH: CMake re-runs itself in the middle of a build
# whenever a CMakeLists.txt has changed, and that run sees the environment
# of the build, not of the first configure; without the cached moment the
# tree would silently fall back to the compiler's date and stop reproducing.
# An epoch in the environment always wins over the cached one;
# -DPFS_SOURCE_DATE_EPOCH= (with the variable unset) drops it.  Both output
# variables are unset when the tree has no moment: the compiler's __DATE__
# and __TIME__ then stand.
function(pfs_configured_build_stamp date_var time_var)
  set(help "Seconds since 1970-01-01 UTC that the module reports as its build date and time (taken from SOURCE_DATE_EPOCH); empty for the compiler's own")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(PFS_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}" CACHE STRING "${help}" FORCE)
  endif()
  set(epoch "$CACHE{PFS_SOURCE_DATE_EPOCH}")
  if("${epoch}" STREQUAL "" AND NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    unset(${date_var} PARENT_SCOPE)
    unset(${time_var} PARENT_SCOPE)
    return()
  endif()
  pfs_build_stamp("${epoch}" date time)
  set(${date_var} "${date}" PARENT_SCOPE)
  set(${time_var} "${time}" PARENT_SCOPE)
endfunction()
