# Read by CMake after its own rules for the MinGW-w64 C++ compiler (the
# toolchain names it in CMAKE_USER_MAKE_RULES_OVERRIDE_CXX): each program
# and DLL is linked with its debugging information as usual, which then
# moves, with the symbol table, into NAME.debug beside it; the binary keeps
# only a link to that file (.gnu_debuglink), where a debugger finds them.
# So the files one copies to a Windows computer (pfsconv.exe, pfsfilter.dll)
# carry no debugging sections and are a tenth of the size; what a DLL
# exports is its export table, which stays.
# CMake's own trial builds of the compiler ship nothing.
if(PROJECT_NAME STREQUAL "CMAKE_TRY_COMPILE")
  return()
endif()
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "No objcopy for ${PFS_MINGW_TRIPLE} was found; install binutils-mingw-w64 (tools/build-windows.sh does)")
endif()
set(PFS_SPLIT_DEBUG
  "\"${CMAKE_OBJCOPY}\" --only-keep-debug <TARGET> <TARGET>.debug"
  "\"${CMAKE_OBJCOPY}\" --strip-all --add-gnu-debuglink=<TARGET>.debug <TARGET>")
foreach(rule LINK_EXECUTABLE CREATE_SHARED_LIBRARY CREATE_SHARED_MODULE)
  if(DEFINED CMAKE_CXX_${rule})
    list(APPEND CMAKE_CXX_${rule} ${PFS_SPLIT_DEBUG})
  endif()
endforeach()
