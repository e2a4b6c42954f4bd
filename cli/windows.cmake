# pfsconv.exe: single documents and --identify; batch mode answers that it
# is POSIX-only, so none of batch/ is built but the header of its outcomes'
# names, which --identify shares.  The C++ runtime is linked in, so the
# program needs only pfsfilter.dll beside it.
file(GLOB PFSCONV_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/windows/*.cpp)
add_executable(pfsconv ${PFSCONV_SOURCES})
target_include_directories(pfsconv PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(pfsconv PRIVATE pfshost)
target_link_options(pfsconv PRIVATE -municode -static -static-libgcc -static-libstdc++)
target_compile_definitions(pfsconv PRIVATE "PFSCONV_VERSION=\"${PROJECT_VERSION}\"")
add_dependencies(pfsconv pfsfilter)
install(TARGETS pfsconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
