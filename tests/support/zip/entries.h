// The entries of a zip package held in memory, read with libzip, for the
// tests of the outputs that are packages (ODT, EPUB).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ziptest {

struct ZipEntry {
    std::string name;
    std::string data;
    bool stored = false;   // kept uncompressed
};

// The entries in their order; empty when bytes are no zip, or when an entry
// cannot be read whole (why is in error).
std::vector<ZipEntry> ZipEntries(std::string_view bytes, std::string& error);

// The bytes of the entry called name, "" when there is none.
std::string ZipEntryData(const std::vector<ZipEntry>& entries, std::string_view name);

}  // namespace ziptest
