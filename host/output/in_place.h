// Bytes of an output written again in place, before the output is put
// where it goes: a field whose value is known only once everything after
// it is written (the trace's input digest, taken in the one reading that
// writes the trace) is written first as a placeholder of the value's fixed
// width, then overwritten.  Only an output we write to a file of our own
// and put in place when complete can be: never standard output, a device
// or a pipe written through, nor a stream a caller hands over, whose bytes
// may already be on their way.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

namespace pfshost {

// Whether a conversion's output stream may be written again in place.
enum class OutputRewrite {
    None,      // written in order only
    InPlace,   // a file of our own, sought in freely until it is complete
};

// Writes bytes over what out holds at offset, then goes back to its end;
// false (out failed) when out cannot seek there.
bool WriteInPlace(std::ostream& out, std::uint64_t offset, std::string_view bytes);

}  // namespace pfshost
