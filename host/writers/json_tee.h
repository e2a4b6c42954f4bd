// The trace's events, each to the trace and then to the assembler that
// counts what the closing record says (paragraphs, header and footer
// lines, page breaks), both as the final classes they are: neither is
// reached through a virtual call, and the trace's records that come by the
// million are written inline.
#pragma once

#include <type_traits>

#include "host/document/assembler.h"
#include "host/writers/json_writer.h"

namespace pfshost {

class JsonTraceTee final : public EventSink {
public:
    JsonTraceTee(JsonTraceWriter& trace, ParagraphAssembler& counts) : trace_(trace), counts_(counts) {}
    void Opened(const FilterInfo& info) override {
        trace_.Opened(info);
        counts_.Opened(info);
    }
#define PFSHOST_JSON_TEE_(Name, Result, Id, Routine, ...)                                   \
    Result Name(PFSHOST_EACH(PFSHOST_EVENT_PARAM_, __VA_ARGS__)) override {                \
        return Both<Result>([&](auto& sink) { return sink.Name(PFSHOST_EACH(PFSHOST_ARG_NAME_, __VA_ARGS__)); }); \
    }
    PFSHOST_CALLBACKS(PFSHOST_JSON_TEE_)
#undef PFSHOST_JSON_TEE_

private:
    // The event to the trace, then to the counts, whatever the trace
    // answers; a break stops when either asks.
    template <class Result, class Event>
    Result Both(const Event& event) {
        if constexpr (std::is_same_v<Result, bool>) {
            const bool stopTrace = event(trace_);
            const bool stopCounts = event(counts_);
            return stopTrace || stopCounts;
        } else {
            event(trace_);
            event(counts_);
        }
    }

    JsonTraceWriter& trace_;
    ParagraphAssembler& counts_;
};

}  // namespace pfshost
