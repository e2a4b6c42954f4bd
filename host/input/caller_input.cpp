/*
 * Passes reads and the final check for changes on to the caller's Input, and turns a failure of
 * either into this source's error, with a general message when the Input gives none.
 */
#include "host/input/caller_input.h"

#include <utility>

#include "host/base/printable.h"

namespace pfshost {

std::int64_t CallerInput::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    const std::int64_t n = input_.ReadAt(offset, buffer, count);
    if (n < 0) Fail();
    return n;
}

void CallerInput::CheckUnchanged() {
    if (!input_.Unchanged()) Fail();
}

void CallerInput::Fail() {
    std::string why = input_.Error();
    SetError(why.empty() ? "reading " + PrintableName(name_) + " failed; check the input and try again"
                         : std::move(why));
}

}  // namespace pfshost
