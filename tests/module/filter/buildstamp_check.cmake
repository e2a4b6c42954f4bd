# Run with cmake -P: the build stamp's date and time for moments whose
# __DATE__ and __TIME__ forms are known.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/BuildStamp.cmake)

# epoch | date | time
set(cases
  "0|Jan  1 1970|00:00:00"
  "1000000000|Sep  9 2001|01:46:40"
  "951782400|Feb 29 2000|00:00:00"
  "1219000000|Aug 17 2008|19:06:40"
  "1220000000|Aug 29 2008|08:53:20"
  "1700000000|Nov 14 2023|22:13:20"
  "1735689599|Dec 31 2024|23:59:59"
  "1767225600|Jan  1 2026|00:00:00"
  "4102444799|Dec 31 2099|23:59:59"
)

set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 epoch)
  list(GET fields 1 want_date)
  list(GET fields 2 want_time)
  pfs_build_stamp(${epoch} got_date got_time)
  if(NOT got_date STREQUAL want_date OR NOT got_time STREQUAL want_time)
    message("epoch ${epoch}: got \"${got_date}\" \"${got_time}\", want \"${want_date}\" \"${want_time}\"")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

# The environment the caller set is left as it was.
set(ENV{SOURCE_DATE_EPOCH} "42")
pfs_build_stamp(0 d t)
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "42")
  message("SOURCE_DATE_EPOCH was changed to \"$ENV{SOURCE_DATE_EPOCH}\"")
  math(EXPR failures "${failures} + 1")
endif()
unset(ENV{SOURCE_DATE_EPOCH})
pfs_build_stamp(0 d t)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  message("SOURCE_DATE_EPOCH was left set")
  math(EXPR failures "${failures} + 1")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} build stamp checks failed")
endif()
message("build stamps match the __DATE__ and __TIME__ forms")
