// The document kinds the module declares to the host.
#pragma once

#include <array>
#include <cstdint>

namespace pfs {

struct FileType {
    std::uint16_t typeId;
    const char* typeName;  // at most 40 characters
};

inline constexpr int kFileTypeCount = 7;

inline constexpr std::array<FileType, kFileTypeCount> kFileTypeTable{{
    {1012, "PFS: WRITE A"},
    {1013, "PFS: WRITE B"},
    {1014, "Professional Write 1"},
    {1015, "Professional Write 2"},
    {1016, "IBM Writing Assistant"},
    {1017, "PFS: First Choice 2.0"},
    {1058, "PFS: First Choice 3.0"},
}};

// The entry a host's type id selects: 1012..1017 their own, any other id
// the last one.
inline const FileType& FileTypeForId(std::int16_t typeId) {
    for (int i = 0; i < kFileTypeCount - 1; ++i) {
        if (kFileTypeTable[i].typeId == typeId) return kFileTypeTable[i];
    }
    return kFileTypeTable[kFileTypeCount - 1];
}

}  // namespace pfs
