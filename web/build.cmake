# The WebAssembly build of the page (included by the top CMakeLists.txt
# under Emscripten): the module's static core and the host library linked
# into one program, pfsweb, and the page's static files beside it in
# PFS_WEB_SITE_DIR.
set(PFS_WEB_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Folder that receives the page's files")

add_subdirectory(module)

# The code page tables come from the build machine's iconv (the C library
# of Emscripten decodes only three of the DOS code pages), through a small
# program built with the machine's own compiler.
find_program(PFS_NATIVE_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(PFS_CODEPAGE_TABLES_DIR ${CMAKE_BINARY_DIR}/generated)
set(PFS_TABLE_SOURCES host/tools/make_codepage_tables.cpp host/vocabulary/charset.cpp host/platform/posix/codepage_source.cpp
  host/base/printable.cpp host/base/utf8.cpp)
list(TRANSFORM PFS_TABLE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
add_custom_command(
  OUTPUT ${PFS_CODEPAGE_TABLES_DIR}/codepage_tables.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PFS_CODEPAGE_TABLES_DIR}
  COMMAND ${PFS_NATIVE_CXX} -std=c++20 -O1 -Wall -Wextra -Werror -I${CMAKE_SOURCE_DIR}
          -I${CMAKE_SOURCE_DIR}/host/base -I${CMAKE_SOURCE_DIR}/host/vocabulary
          -o ${CMAKE_BINARY_DIR}/make_codepage_tables ${PFS_TABLE_SOURCES}
  COMMAND ${CMAKE_BINARY_DIR}/make_codepage_tables ${PFS_CODEPAGE_TABLES_DIR}/codepage_tables.inc
  DEPENDS ${PFS_TABLE_SOURCES} ${CMAKE_SOURCE_DIR}/host/platform/codepage_source.h ${CMAKE_SOURCE_DIR}/host/vocabulary/charset.h
          ${CMAKE_SOURCE_DIR}/host/vocabulary/pfshost/code_page.h ${CMAKE_SOURCE_DIR}/host/base/pfshost/export.h
  COMMENT "Writing the code page tables from this machine's iconv"
  VERBATIM)
add_custom_target(pfs_codepage_tables DEPENDS ${PFS_CODEPAGE_TABLES_DIR}/codepage_tables.inc)

add_subdirectory(host)
add_dependencies(pfshost_objects pfs_codepage_tables)

# C++ exceptions are caught (the host reports a writer's failure and
# running out of memory as a message), so both compiling and linking use
# Emscripten's exception support.
target_compile_options(pfshost_objects PRIVATE -fexceptions)

add_executable(pfsweb ${CMAKE_SOURCE_DIR}/web/pfsweb.cpp)
target_compile_options(pfsweb PRIVATE -fexceptions)
target_link_libraries(pfsweb PRIVATE pfshost pfsfilter_core)
set_target_properties(pfsweb PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PFS_WEB_SITE_DIR} SUFFIX ".js")
target_link_options(pfsweb PRIVATE
  -fexceptions
  -sENVIRONMENT=worker
  -sMODULARIZE=1 -sEXPORT_NAME=createPfsWeb
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB
  -sEXPORTED_FUNCTIONS=_malloc,_free,_pfsweb_encodings,_pfsweb_identify,_pfsweb_convert,_pfsweb_message,_pfsweb_warning_count,_pfsweb_warning
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8)

# The page's own files, copied beside the program.
foreach(file index.html style.css app.js worker.js)
  configure_file(${CMAKE_SOURCE_DIR}/web/site/${file} ${PFS_WEB_SITE_DIR}/${file} COPYONLY)
endforeach()
