// FAT keeps a file's times in its directory entry as local date and time
// fields with no zone; TSK turns them into seconds with this process's
// zone, which cannot always be undone (an hour a zone skips in spring has
// no seconds).  So the entry's own fields are read, and the entry found
// where the file's address says must carry the file's short name, else
// nothing is taken from it.
#include <cctype>
#include <cstring>

#include "host/containers/stored_time.h"
#include "host/containers/tsk_walk.h"

namespace pfshost {
namespace {

// The entry's 8.3 name as TSK writes it ("NAME.EXT"), from its second
// character on: a deleted entry's first is lost.
std::string ShortNameTail(const std::uint8_t* entry) {
    std::string name(reinterpret_cast<const char*>(entry), 8), ext(reinterpret_cast<const char*>(entry) + 8, 3);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    const std::string whole = ext.empty() ? name : name + "." + ext;
    return whole.empty() ? whole : whole.substr(1);
}

bool SameTail(const std::string& entryTail, const char* tskName) {
    if (tskName == nullptr || *tskName == '\0') return false;
    const std::string tail(tskName + 1);
    if (tail.size() != entryTail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(tail[i])) != std::toupper(static_cast<unsigned char>(entryTail[i])))
            return false;
    }
    return true;
}

}  // namespace

bool FatStoredTimes(TSK_FS_INFO* fileSystem, const TSK_FS_FILE& file, SourceOrigin& origin) {
    if (file.name == nullptr) return false;
    FatEntry entry{};
    if (!ReadFatEntry(fileSystem, file.name->meta_addr, entry)) return false;
    const char* shortName = file.name->shrt_name != nullptr && file.name->shrt_name[0] != '\0' ? file.name->shrt_name
                                                                                              : file.name->name;
    if ((entry[11] & 0x0F) == 0x0F || !SameTail(ShortNameTail(entry.data()), shortName)) return false;
    const auto field = [&entry](std::size_t at) { return static_cast<std::uint16_t>(FatLe(&entry[at], 2)); };
    origin.modified = DosTime(field(24), field(22));
    origin.created = DosTime(field(16), field(14));
    origin.accessed = DosTime(field(18), 0);
    // The access field is a date alone.
    if (!origin.accessed.value.empty()) origin.accessed.value.resize(10);
    return true;
}

}  // namespace pfshost
