// Writing again, in place, bytes an output already holds.
#include "host/output/in_place.h"

namespace pfshost {

bool WriteInPlace(std::ostream& out, std::uint64_t offset, std::string_view bytes) {
    const std::streamoff end = out.tellp();
    if (end < 0 || offset + bytes.size() > static_cast<std::uint64_t>(end)) {
        out.setstate(std::ios::failbit);
        return false;
    }
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.seekp(end);
    return static_cast<bool>(out);
}

}  // namespace pfshost
