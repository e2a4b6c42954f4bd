// The Sleuth Kit and libarchive, opened on the first walk of an image or
// archive (host/platform/system_library.h), not linked: a run that walks
// none never loads them, nor what they bring (libarchive alone pulls in
// libxml2, liblzma, zlib and libcrypto; TSK the E01, VMDK and VHD
// libraries).  Each library's functions are listed once, as the tables of
// host/platform/opened_library.h.
#pragma once

#include <string>

#include <archive.h>
#include <archive_entry.h>
#include <tsk/libtsk.h>

#include "host/platform/opened_library.h"

namespace pfshost {

#define PFSHOST_TSK_FUNCTIONS(X) \
    X(tsk_error_reset) \
    X(tsk_vs_part_get) \
    X(tsk_vs_close) \
    X(tsk_img_read) \
    X(tsk_img_close) \
    X(tsk_fs_read) \
    X(tsk_vs_open) \
    X(tsk_img_type_toname) \
    X(tsk_img_open_utf8) \
    X(tsk_img_open_external) \
    X(tsk_fs_type_toname) \
    X(tsk_fs_open_vol) \
    X(tsk_fs_open_img) \
    X(tsk_fs_file_read) \
    X(tsk_fs_file_close) \
    X(tsk_fs_file_attr_get) \
    X(tsk_fs_dir_open_meta) \
    X(tsk_fs_dir_getsize) \
    X(tsk_fs_dir_get) \
    X(tsk_fs_dir_close) \
    X(tsk_fs_close) \
    X(tsk_fs_block_walk) \
    X(tsk_error_get_errno) \
    X(tsk_error_get)

struct TskFunctions {
    PFSHOST_TSK_FUNCTIONS(PFSHOST_FUNCTION_MEMBER)
};

#define PFSHOST_ARCHIVE_FUNCTIONS(X) \
    X(archive_format) \
    X(archive_read_free) \
    X(archive_entry_size_is_set) \
    X(archive_entry_size) \
    X(archive_entry_mtime) \
    X(archive_set_error) \
    X(archive_read_support_format_raw) \
    X(archive_read_support_format_all) \
    X(archive_read_support_filter_all) \
    X(archive_read_set_skip_callback) \
    X(archive_read_set_seek_callback) \
    X(archive_read_set_read_callback) \
    X(archive_read_set_callback_data) \
    X(archive_read_open1) \
    X(archive_read_next_header) \
    X(archive_read_new) \
    X(archive_read_data) \
    X(archive_format_name) \
    X(archive_filter_name) \
    X(archive_filter_code) \
    X(archive_error_string) \
    X(archive_entry_pathname_utf8) \
    X(archive_entry_pathname) \
    X(archive_entry_mtime_is_set) \
    X(archive_entry_is_encrypted) \
    X(archive_entry_filetype)

struct ArchiveFunctions {
    PFSHOST_ARCHIVE_FUNCTIONS(PFSHOST_FUNCTION_MEMBER)
};

// Opens both libraries on the first call (once per process, whichever
// thread asks first); "" when both and every function are there, else
// what is missing and what to install, for the end of a message.
std::string OpenContainerLibraries();

// The functions; OpenContainerLibraries must have answered "".
const TskFunctions& Tsk();
const ArchiveFunctions& Archive();

}  // namespace pfshost
