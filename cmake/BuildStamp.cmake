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
