# The test build for Windows: GoogleTest compiled from Debian's sources in
# /usr/src/googletest (libgtest-dev ships them), the C++ runtime linked
# statically so that the programs run under Wine from the build folder.
set(PFS_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources to cross-build")
if(NOT EXISTS ${PFS_GOOGLETEST_SOURCES}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${PFS_GOOGLETEST_SOURCES}: install libgtest-dev (tools/deps.sh) or set PFS_GOOGLETEST_SOURCES")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${PFS_GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# (it defines GTest::gtest and GTest::gtest_main itself)
link_libraries(-static -static-libgcc -static-libstdc++)

# The areas whose tests exercise the module alone, and the Windows checks.
set(PFS_WINDOWS_TEST_AREAS module filter header io text windows)
