# Run with cmake -DEPOCH=<text> -P: the build stamp of a malformed epoch.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/BuildStamp.cmake)
pfs_build_stamp("${EPOCH}" d t)
message("accepted \"${EPOCH}\" as ${d} ${t}")
