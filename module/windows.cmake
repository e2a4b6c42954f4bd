# The module as a Windows DLL, pfsfilter.dll.  Its exports are exactly the
# names of pfsfilter.def, undecorated for both widths; libgcc, libstdc++ and
# winpthread are linked in statically, so the DLL imports only KERNEL32 and
# the C runtime.
add_library(pfsfilter SHARED ${PFS_SHIPPED_OBJECTS}
  ${CMAKE_CURRENT_SOURCE_DIR}/pfsfilter.def)
set_target_properties(pfsfilter PROPERTIES PREFIX "" OUTPUT_NAME pfsfilter
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_link_options(pfsfilter PRIVATE -static -static-libgcc -static-libstdc++
  -Wl,--no-undefined)
install(TARGETS pfsfilter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})
