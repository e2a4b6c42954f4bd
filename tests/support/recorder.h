// A recording host: installs every callback the module calls and turns the
// calls into short readable events, so that a failing test shows the two
// sequences side by side:
//   Char 'A'  Char 0x85  Typed ' '  Special 4  Attr 2 on  Size 24  Align 3
//   Indents 288 0 576  StartTabs  Tab 1 0 1440  EndTabs  Margins 0 1008
//   HdrFtr 1 3  Break 1  Break 1 -> stop  Section 0  Spacing 1 240 0 0
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pfsfilter/pfsfilter.h"

namespace pfstest {

class Recorder {
public:
    // Answer of SoPutBreak for a break code; by default 0 (continue).
    std::function<std::int32_t(std::uint16_t code)> breakAnswer;

    std::vector<std::string> events;

    // Installs every callback (ids 1..13, 26, 46) and the user words.
    // setSoRtn and setUser default to the module's own entry points.
    void Install(ProcData* proc, VwSetSoRtnFn setSoRtn = nullptr, VwSetUserFn setUser = nullptr);

    void Add(std::string event) { events.push_back(std::move(event)); }
    // Removes and answers what was recorded so far.
    std::vector<std::string> Take();
};

// "Char 'A'" for printable ASCII, "Char 0x85" otherwise (same for Typed).
std::string CharEvent(const char* kind, std::uint16_t ch);

// One event per line, for failure messages.
std::string Join(const std::vector<std::string>& events);

}  // namespace pfstest
