# Shared part of the MinGW-w64 toolchain files: cross-compiles for Windows
# with Debian's mingw-w64 compilers of the given triple (posix thread
# model) and runs the programs it builds under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${PFS_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PFS_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PFS_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PFS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# The debugging information of what is linked goes into files of its own.
set(CMAKE_USER_MAKE_RULES_OVERRIDE_CXX ${CMAKE_CURRENT_LIST_DIR}/mingw-split-debug.cmake)
