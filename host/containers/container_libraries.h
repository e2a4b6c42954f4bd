// The Sleuth Kit and libarchive, opened on the first walk of an image or
// archive (host/platform/system_library.h), not linked: a run that walks
// none never loads them, nor what they bring (libarchive alone pulls in
// libxml2, liblzma, zlib and libcrypto; TSK the E01, VMDK and VHD
// libraries).  Each function is kept as a pointer of its own declared
// type, taken from the library's own header, so every call goes through a
// pointer of exactly the function's type.
#pragma once

#include <string>

#include <archive.h>
#include <archive_entry.h>
#include <tsk/libtsk.h>

namespace pfshost {

struct TskFunctions {
    decltype(&::tsk_error_reset) tsk_error_reset;
    decltype(&::tsk_vs_part_get) tsk_vs_part_get;
    decltype(&::tsk_vs_close) tsk_vs_close;
    decltype(&::tsk_img_read) tsk_img_read;
    decltype(&::tsk_img_close) tsk_img_close;
    decltype(&::tsk_fs_read) tsk_fs_read;
    decltype(&::tsk_vs_open) tsk_vs_open;
    decltype(&::tsk_img_type_toname) tsk_img_type_toname;
    decltype(&::tsk_img_open_utf8) tsk_img_open_utf8;
    decltype(&::tsk_img_open_external) tsk_img_open_external;
    decltype(&::tsk_fs_type_toname) tsk_fs_type_toname;
    decltype(&::tsk_fs_open_vol) tsk_fs_open_vol;
    decltype(&::tsk_fs_open_img) tsk_fs_open_img;
    decltype(&::tsk_fs_file_read) tsk_fs_file_read;
    decltype(&::tsk_fs_file_close) tsk_fs_file_close;
    decltype(&::tsk_fs_file_attr_get) tsk_fs_file_attr_get;
    decltype(&::tsk_fs_dir_open_meta) tsk_fs_dir_open_meta;
    decltype(&::tsk_fs_dir_getsize) tsk_fs_dir_getsize;
    decltype(&::tsk_fs_dir_get) tsk_fs_dir_get;
    decltype(&::tsk_fs_dir_close) tsk_fs_dir_close;
    decltype(&::tsk_fs_close) tsk_fs_close;
    decltype(&::tsk_fs_block_walk) tsk_fs_block_walk;
    decltype(&::tsk_error_get_errno) tsk_error_get_errno;
    decltype(&::tsk_error_get) tsk_error_get;
};

struct ArchiveFunctions {
    decltype(&::archive_format) archive_format;
    decltype(&::archive_read_free) archive_read_free;
    decltype(&::archive_entry_size_is_set) archive_entry_size_is_set;
    decltype(&::archive_entry_size) archive_entry_size;
    decltype(&::archive_entry_mtime) archive_entry_mtime;
    decltype(&::archive_set_error) archive_set_error;
    decltype(&::archive_read_support_format_raw) archive_read_support_format_raw;
    decltype(&::archive_read_support_format_all) archive_read_support_format_all;
    decltype(&::archive_read_support_filter_all) archive_read_support_filter_all;
    decltype(&::archive_read_set_skip_callback) archive_read_set_skip_callback;
    decltype(&::archive_read_set_seek_callback) archive_read_set_seek_callback;
    decltype(&::archive_read_set_read_callback) archive_read_set_read_callback;
    decltype(&::archive_read_set_callback_data) archive_read_set_callback_data;
    decltype(&::archive_read_open1) archive_read_open1;
    decltype(&::archive_read_next_header) archive_read_next_header;
    decltype(&::archive_read_new) archive_read_new;
    decltype(&::archive_read_data) archive_read_data;
    decltype(&::archive_format_name) archive_format_name;
    decltype(&::archive_filter_name) archive_filter_name;
    decltype(&::archive_filter_code) archive_filter_code;
    decltype(&::archive_error_string) archive_error_string;
    decltype(&::archive_entry_pathname_utf8) archive_entry_pathname_utf8;
    decltype(&::archive_entry_pathname) archive_entry_pathname;
    decltype(&::archive_entry_mtime_is_set) archive_entry_mtime_is_set;
    decltype(&::archive_entry_is_encrypted) archive_entry_is_encrypted;
    decltype(&::archive_entry_filetype) archive_entry_filetype;
};

// Opens both libraries on the first call (once per process, whichever
// thread asks first); "" when both and every function are there, else
// what is missing and what to install, for the end of a message.
std::string OpenContainerLibraries();

// The functions; OpenContainerLibraries must have answered "".
const TskFunctions& Tsk();
const ArchiveFunctions& Archive();

}  // namespace pfshost
