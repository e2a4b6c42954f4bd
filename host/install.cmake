# libpfshost as other programs use it: the shared library with its SONAME
# (libpfshost.so.1), the C header as <pfshost/pfshost.h> and the C++ headers
# of the layers' pfshost/ folders as <pfshost/...>, pfshost.pc, and the CMake package
# (find_package(pfshost CONFIG) gives the target pfshost::pfshost).
# Programs installed beside the library find it from where they lie.
# pfs_install_rpath(TARGET DESTINATION): TARGET installed in DESTINATION
# (relative to the prefix) looks for libpfshost in the installed libdir.
# It is built with that run path, not given the build tree's for the
# install to rewrite: CMake pads a run path it rewrites in place with a
# trailing ':', an empty entry, which is the current folder, so that a
# program of the build tree run in a folder holding a library of a name it
# needs would load that one.  Where the build tree does not hold the
# target and the library as the install does (the Python package), its
# run path in the build tree also names the build tree's way to the library.
function(pfs_install_rpath target destination)
  file(RELATIVE_PATH rel ${CMAKE_INSTALL_PREFIX}/${destination} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    get_target_property(built ${target} RUNTIME_OUTPUT_DIRECTORY)
  else()
    get_target_property(built ${target} LIBRARY_OUTPUT_DIRECTORY)
  endif()
  file(RELATIVE_PATH built_rel ${built} ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
  set(rpath "$ORIGIN/${rel}")
  if(NOT built_rel STREQUAL rel)
    # The build tree's way first, so that the build tree's copy finds the
    # build tree's library before anything the installed way names; the
    # installed copy keeps only its own (a shorter run path is written in
    # place with no padding).
    set(rpath "$ORIGIN/${built_rel}:${rpath}")
    install(CODE "file(RPATH_CHANGE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
      OLD_RPATH \"${rpath}\" NEW_RPATH \"$ORIGIN/${rel}\")")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rpath}" BUILD_WITH_INSTALL_RPATH ON)
endfunction()

if(NOT PFS_SHARED_HOST)
  return()
endif()
include(CMakePackageConfigHelpers)

set_target_properties(pfshost PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR} EXPORT_NAME pfshost)
target_include_directories(pfshost INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(TARGETS pfshost EXPORT pfshostTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(GLOB PFSHOST_PUBLIC_HEADERS CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/*/pfshost/*.h)
install(FILES ${PFSHOST_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pfshost)

set(PFSHOST_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pfshost)
install(EXPORT pfshostTargets NAMESPACE pfshost:: DESTINATION ${PFSHOST_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/pfshostConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/pfshostConfig.cmake INSTALL_DESTINATION ${PFSHOST_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/pfshostConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pfshostConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/pfshostConfigVersion.cmake
  DESTINATION ${PFSHOST_CMAKE_DIR})

# pfshost.pc finds the prefix from where it lies, so that an install with
# cmake --install --prefix elsewhere is right too.  A program linked by its
# flags finds libpfshost.so.1 where it was installed: below a prefix whose
# library folder the dynamic linker does not search by default (/usr/local,
# /opt/..., a home folder) the flags carry it as the program's run path,
# decided when the prefix is known, at install time.
file(RELATIVE_PATH PFSHOST_PC_TO_PREFIX /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
set(PFSHOST_PC_RPATH "%RPATH%")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/pfshost.pc.in ${CMAKE_CURRENT_BINARY_DIR}/pfshost.pc.in @ONLY)
install(CODE "
  set(pc_in \"${CMAKE_CURRENT_BINARY_DIR}/pfshost.pc.in\")
  set(pc_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")
  get_filename_component(libdir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}\" ABSOLUTE)
  set(rpath \" -Wl,-rpath,\\\${libdir}\")
  if(libdir MATCHES \"^/(usr/)?lib(64|/${CMAKE_LIBRARY_ARCHITECTURE})?$\")
    set(rpath \"\")
  endif()
  file(READ \"\${pc_in}\" pc)
  string(REPLACE \"%RPATH%\" \"\${rpath}\" pc \"\${pc}\")
  file(WRITE \"${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/pfshost.pc\" \"\${pc}\")
  file(INSTALL \"${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/pfshost.pc\" DESTINATION \"\${pc_dir}\")
")

