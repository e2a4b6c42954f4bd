// The next-word measure taken afresh, from the file's current position, as
// a reference for the module's kept measure (NextWordLongerThan): the
// spaces before the word are passed, then its characters are counted, one
// token of the reader's rule each, until a space or a stop, or until it is
// longer than room.  The position is left where it was.
#pragma once

#include <cstdint>

#include "io/bufferedfile.h"
#include "text/nextword.h"

namespace pfstest {

template <typename Token>
bool FreshWordLongerThan(BufferedFile* file, std::int32_t room) {
    const std::uint32_t start = pfs::TellBufferedFile(file);
    pfs::FileBytes in{file};
    const std::int32_t length = pfs::MeasureWord<Token>(in, room);
    pfs::SeekBufferedFile(file, start);
    return length != 0 && length > room;
}

}  // namespace pfstest
