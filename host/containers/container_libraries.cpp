#include "host/containers/container_libraries.h"

#include "host/platform/system_library.h"

// The sonames the build compiled against (host/CMakeLists.txt reads them
// from the libraries themselves).
#ifndef PFSHOST_TSK_LIBRARY
#define PFSHOST_TSK_LIBRARY "libtsk.so.19"
#endif
#ifndef PFSHOST_ARCHIVE_LIBRARY
#define PFSHOST_ARCHIVE_LIBRARY "libarchive.so.13"
#endif

namespace pfshost {
namespace {

// A library opened for its functions, or why it could not be.
class Opened {
public:
    Opened(const char* soname, const char* package) : soname_(soname), package_(package) {
        handle_ = loader::OpenSystem(soname, why_);
    }

    // Sets f to the function name, of f's own type; notes the first missing one.
    template <typename F>
    void Take(F& f, const char* name) {
        f = nullptr;
        if (handle_ == nullptr) return;
        f = reinterpret_cast<F>(loader::Find(handle_, name));
        if (f == nullptr && why_.empty()) why_ = std::string("it has no function ") + name;
    }

    std::string Why() const {
        if (why_.empty()) return "";
        return std::string("reading disk images and archives needs ") + soname_ + ", which cannot be loaded (" + why_ +
               "); install Debian's " + package_ + " package";
    }

private:
    const char* soname_;
    const char* package_;
    void* handle_ = nullptr;
    std::string why_;
};

#define PFSHOST_TAKE(lib, table, name) lib.Take(table.name, #name)

struct Loaded {
    TskFunctions tsk{};
    ArchiveFunctions archive{};
    Opened tskLib{PFSHOST_TSK_LIBRARY, "libtsk19"};
    Opened archiveLib{PFSHOST_ARCHIVE_LIBRARY, "libarchive13"};
    Loaded() {
        PFSHOST_TAKE(tskLib, tsk, tsk_error_reset);
        PFSHOST_TAKE(archiveLib, archive, archive_format);
        PFSHOST_TAKE(tskLib, tsk, tsk_vs_part_get);
        PFSHOST_TAKE(tskLib, tsk, tsk_vs_close);
        PFSHOST_TAKE(tskLib, tsk, tsk_img_read);
        PFSHOST_TAKE(tskLib, tsk, tsk_img_close);
        PFSHOST_TAKE(tskLib, tsk, tsk_fs_read);
        PFSHOST_TAKE(archiveLib, archive, archive_read_free);
        PFSHOST_TAKE(archiveLib, archive, archive_entry_size_is_set);
        PFSHOST_TAKE(archiveLib, archive, archive_entry_size);
        PFSHOST_TAKE(archiveLib, archive, archive_entry_mtime);
        PFSHOST_TAKE(tskLib, tsk, tsk_vs_open);
        PFSHOST_TAKE(tskLib, tsk, tsk_img_type_toname);
        PFSHOST_TAKE(tskLib, tsk, tsk_img_open_utf8);
        PFSHOST_TAKE(tskLib, tsk, tsk_img_open_external);
        PFSHOST_TAKE(tskLib, tsk, tsk_fs_type_toname);
        PFSHOST_TAKE(tskLib, tsk, tsk_fs_open_vol);
        PFSHOST_TAKE(tskLib, tsk, tsk_fs_open_img);
        PFSHOST_TAKE(tskLib, tsk, tsk_fs_file_read);
        PFSHOST_TAKE(tskLib, tsk, tsk_fs_file_close);
        PFSHOST_TAKE(tskLib, tsk, tsk_fs_file_attr_get);
        PFSHOST_TAKE(tskLib, tsk, tsk_fs_dir_open_meta);
        PFSHOST_TAKE(tskLib, tsk, tsk_fs_dir_getsize);
        PFSHOST_TAKE(tskLib, tsk, tsk_fs_dir_get);
        PFSHOST_TAKE(tskLib, tsk, tsk_fs_dir_close);
        PFSHOST_TAKE(tskLib, tsk, tsk_fs_close);
        PFSHOST_TAKE(tskLib, tsk, tsk_fs_block_walk);
        PFSHOST_TAKE(tskLib, tsk, tsk_error_get_errno);
        PFSHOST_TAKE(tskLib, tsk, tsk_error_get);
        PFSHOST_TAKE(archiveLib, archive, archive_set_error);
        PFSHOST_TAKE(archiveLib, archive, archive_read_support_format_raw);
        PFSHOST_TAKE(archiveLib, archive, archive_read_support_format_all);
        PFSHOST_TAKE(archiveLib, archive, archive_read_support_filter_all);
        PFSHOST_TAKE(archiveLib, archive, archive_read_set_skip_callback);
        PFSHOST_TAKE(archiveLib, archive, archive_read_set_seek_callback);
        PFSHOST_TAKE(archiveLib, archive, archive_read_set_read_callback);
        PFSHOST_TAKE(archiveLib, archive, archive_read_set_callback_data);
        PFSHOST_TAKE(archiveLib, archive, archive_read_open1);
        PFSHOST_TAKE(archiveLib, archive, archive_read_next_header);
        PFSHOST_TAKE(archiveLib, archive, archive_read_new);
        PFSHOST_TAKE(archiveLib, archive, archive_read_data);
        PFSHOST_TAKE(archiveLib, archive, archive_format_name);
        PFSHOST_TAKE(archiveLib, archive, archive_filter_name);
        PFSHOST_TAKE(archiveLib, archive, archive_filter_code);
        PFSHOST_TAKE(archiveLib, archive, archive_error_string);
        PFSHOST_TAKE(archiveLib, archive, archive_entry_pathname_utf8);
        PFSHOST_TAKE(archiveLib, archive, archive_entry_pathname);
        PFSHOST_TAKE(archiveLib, archive, archive_entry_mtime_is_set);
        PFSHOST_TAKE(archiveLib, archive, archive_entry_is_encrypted);
        PFSHOST_TAKE(archiveLib, archive, archive_entry_filetype);
    }
};

#undef PFSHOST_TAKE

const Loaded& Libraries() {
    static const Loaded loaded;
    return loaded;
}

}  // namespace

std::string OpenContainerLibraries() {
    const Loaded& loaded = Libraries();
    const std::string tsk = loaded.tskLib.Why();
    return tsk.empty() ? loaded.archiveLib.Why() : tsk;
}

const TskFunctions& Tsk() { return Libraries().tsk; }
const ArchiveFunctions& Archive() { return Libraries().archive; }

}  // namespace pfshost
