/*
 * Unpacks a zip held in memory through libzip: ZipEntries opens the archive and has ReadEntry fill
 * one entry per index, and ZipEntryData then searches the finished list by name.
 */
#include "support/zip/entries.h"

#include <zip.h>

#include <memory>

namespace ziptest {

namespace {

struct ZipFree {
    void operator()(zip_t* z) const { zip_discard(z); }
};

bool ReadEntry(zip_t* archive, zip_uint64_t index, ZipEntry& entry, std::string& error) {
    zip_stat_t st;
    // A failed stat leaves file null, so st is used below only once it has been filled.
    zip_file_t* file = zip_stat_index(archive, index, 0, &st) == 0 ? zip_fopen_index(archive, index, 0) : nullptr;
    if (file == nullptr) {
        error = "cannot open entry " + std::to_string(index);
        return false;
    }
    entry.name = st.name;
    entry.stored = st.comp_method == ZIP_CM_STORE;
    entry.data.assign(static_cast<std::size_t>(st.size), '\0');
    const bool whole = zip_fread(file, entry.data.data(), st.size) == static_cast<zip_int64_t>(st.size);
    zip_fclose(file);
    if (!whole) error = "cannot read " + entry.name + " whole";
    return whole;
}

}  // namespace

std::vector<ZipEntry> ZipEntries(std::string_view bytes, std::string& error) {
    zip_error_t zerror;
    zip_error_init(&zerror);
    // The 0 leaves the buffer with the caller: libzip reads from bytes itself, which must outlive
    // archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerror);
    std::unique_ptr<zip_t, ZipFree> archive(
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror) : nullptr);
    if (!archive) {
        error = std::string("no zip: ") + zip_error_strerror(&zerror);
        // Only a successful open takes over the source; after a failed one it is still ours to
        // free.
        if (source) zip_source_free(source);
    }
    zip_error_fini(&zerror);
    std::vector<ZipEntry> entries;
    // An archive without entries also gives an empty list, but leaves error untouched.
    if (!archive) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
        ZipEntry entry;
        if (!ReadEntry(archive.get(), static_cast<zip_uint64_t>(i), entry, error)) return {};
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The first match wins.
std::string ZipEntryData(const std::vector<ZipEntry>& entries, std::string_view name) {
    for (const ZipEntry& e : entries)
        if (e.name == name) return e.data;
    return {};
}

}  // namespace ziptest
