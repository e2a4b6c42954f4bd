// Driving one stream of the module over an input, in the call order the
// module's interface fixes, with the callbacks decoded into an EventSink.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/driver/events.h"
#include "host/input/hostfile.h"
#include "host/driver/module.h"

namespace pfshost {

struct StreamOutcome {
    bool started = false;       // instance record and buffered file obtained
    bool opened = false;        // VwStreamOpen answered 0
    FilterInfo info{};          // as VwStreamOpen filled it
    bool endSeen = false;       // SoPutBreak(2, 0) arrived
    bool stopped = false;       // the sink asked the module to stop
    bool cancelled = false;     // stop answered true at a break, and the module was stopped
    std::uint32_t endPosition = 0;   // read position after the last read
    bool endsWithEndOfText = false;  // the byte before endPosition is the end-of-text byte
    std::uint64_t callbacks = 0;
    std::string error;          // when !started, or a sink failed (its exception's message)
    bool outOfMemory = false;   // the sink failed for want of memory
};

// Opens a stream with typeId over input and reads it to the end, passing
// every callback to sink.  Exceptions thrown by the sink stop the module
// at the next break and are reported in error (std::bad_alloc also in
// outOfMemory, so that the caller can say it as such).  stop, when set,
// is asked at every break whether to stop the module there.
StreamOutcome RunStream(const Module& module, InputSource& input, std::int16_t typeId, EventSink& sink,
                        const std::function<bool()>& stop = {});

}  // namespace pfshost
