// The module's callbacks as a typed event stream: one virtual function per
// callback (host/driver/callbacks.h lists them), with the callback's own
// arguments.
#pragma once

#include <cstdint>
#include <type_traits>

#include "host/driver/callbacks.h"
#include "host/driver/character_run.h"
#include "pfsfilter/pfsfilter.h"

namespace pfshost {

class EventSink {
public:
    virtual ~EventSink() = default;
    // The stream is open (VwStreamOpen answered 0); no callback came yet.
    virtual void Opened(const FilterInfo& /*info*/) {}
    // The text run a sink gathers characters into, when it offers one:
    // the stream then gives a character to the run first and calls PutChar
    // only for one that the run refuses, so the sink's PutChar must itself
    // give every character to the run first.  A sink that needs every
    // character as a call (a trace, a tee) offers none.
    virtual CharacterRun* Characters() { return nullptr; }
    // One function for each callback, which does nothing unless overridden.
    // PutBreak answers true to ask the module to stop (the host's answer 1).
#define PFSHOST_EVENT_DEFAULT_(Name, Result, Id, Routine, ...) \
    virtual Result Name(PFSHOST_EACH(PFSHOST_EVENT_TYPE_, __VA_ARGS__)) { return Result(); }
    PFSHOST_CALLBACKS(PFSHOST_EVENT_DEFAULT_)
#undef PFSHOST_EVENT_DEFAULT_
};

// Inside a class derived from EventSink: the declarations of an override
// of every callback's function, each defined where the class is.
#define PFSHOST_EVENT_OVERRIDE_(Name, Result, Id, Routine, ...) \
    Result Name(PFSHOST_EACH(PFSHOST_EVENT_PARAM_, __VA_ARGS__)) override;
#define PFSHOST_EVENT_OVERRIDES PFSHOST_CALLBACKS(PFSHOST_EVENT_OVERRIDE_)

}  // namespace pfshost
