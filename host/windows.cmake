# The host library on Windows, linked into pfsconv.exe: the POSIX files
# give way to those in windows/ (LoadLibraryW, the system's code page
# tables, wide-character file names); no OpenDocument or EPUB writer, since
# their libraries are not built for Windows.
file(GLOB PFSHOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/windows/*.cpp)
foreach(posix module_dl.cpp codepage_iconv.cpp file_system_posix.cpp output_file.cpp
        pending_outputs.cpp odt_writer.cpp module_static.cpp codepage_tables.cpp
        office.cpp office_files.cpp office_session.cpp odf_styles.cpp xml_out.cpp zip_out.cpp epub_writer.cpp
        epub_package.cpp digest.cpp digest_unavailable.cpp)
  list(REMOVE_ITEM PFSHOST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${posix})
endforeach()
add_library(pfshost STATIC ${PFSHOST_SOURCES})
target_include_directories(pfshost PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include
  PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(pfshost PUBLIC PFSHOST_NO_ODT
  PRIVATE "PFSHOST_VERSION=\"${PROJECT_VERSION}\"")
# The input's digest, which the outputs record, from the system's CNG.
target_link_libraries(pfshost PRIVATE bcrypt)
