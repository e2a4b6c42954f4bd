# Run with cmake -DWORK_DIR=<dir> -DGENERATOR=<generator> -P: configures a
# project that takes its build stamp the way the module's build does, again
# and again in one tree with and without SOURCE_DATE_EPOCH, as CMake itself
# does when it re-runs in the middle of a build.  Nothing is compiled.
set(source "${WORK_DIR}/source")
set(binary "${WORK_DIR}/binary")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${source}")
file(WRITE "${source}/CMakeLists.txt"
  "cmake_minimum_required(VERSION 3.25)\n"
  "project(stamp LANGUAGES NONE)\n"
  "include(\"${CMAKE_CURRENT_LIST_DIR}/../../../cmake/BuildStamp.cmake\")\n"
  "pfs_configured_build_stamp(date time)\n"
  "file(WRITE \"\${CMAKE_BINARY_DIR}/stamp.txt\" \"\${date}|\${time}\")\n")

set(failures 0)
# configure(<what> <epoch or UNSET> <expected stamp> [cmake arguments...])
function(configure what epoch want)
  if(epoch STREQUAL "UNSET")
    unset(ENV{SOURCE_DATE_EPOCH})
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${binary}" -G "${GENERATOR}" ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message("${what}: configuring failed:\n${out}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
    return()
  endif()
  file(READ "${binary}/stamp.txt" got)
  if(NOT got STREQUAL want)
    message("${what}: stamp \"${got}\", want \"${want}\"")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

configure("a fresh tree without SOURCE_DATE_EPOCH" UNSET "|")
file(REMOVE_RECURSE "${binary}")
configure("a fresh tree with SOURCE_DATE_EPOCH" 1000000000 "Sep  9 2001|01:46:40")
configure("CMake re-running without it" UNSET "Sep  9 2001|01:46:40")
configure("and once more" UNSET "Sep  9 2001|01:46:40")
configure("another moment in the environment" 0 "Jan  1 1970|00:00:00")
configure("re-running after that" UNSET "Jan  1 1970|00:00:00")
configure("the moment dropped" UNSET "|" -DPFS_SOURCE_DATE_EPOCH=)
configure("re-running after the drop" UNSET "|")

file(REMOVE_RECURSE "${WORK_DIR}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} reconfiguration checks failed")
endif()
message("the build stamp survives CMake re-running without SOURCE_DATE_EPOCH")
