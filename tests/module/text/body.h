// A body reader run straight over a body in memory: the stream is set up as
// an open would leave it (file, margins, character size), without a header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "filter/procdata.h"
#include "support/docbuilder.h"
#include "support/memfile.h"
#include "support/recorder.h"

namespace text2 {

using pfstest::Bytes;
using pfstest::operator+;
using Events = std::vector<std::string>;
using Reader = void (*)(BufferedFile*, ProcData*);

Events operator+(Events a, const Events& b);
// One "Char" event per character.
Events Chars(std::string_view text);
// n typed spaces.
Events TypedSpaces(int n);
// The opening sequence of a read with attribute state 0.
Events Opening(bool marginsFirst, std::int16_t left, std::int16_t right);

class Body {
public:
    explicit Body(Bytes bytes, std::int16_t left = 0, std::int16_t right = 70);
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // One call of the reader; answers the events it produced.
    Events Run(Reader reader);
    // Calls until the end of the document (at most maxRuns); all events.
    Events RunToEnd(Reader reader, int maxRuns = 10000);
    // Snapshot as a host takes one (tell, then the save area), and back.
    std::vector<std::uint8_t> Snapshot();
    void Restore(const std::vector<std::uint8_t>& area);
    // Stops at every paragraph break when true.
    void StopAtBreaks(bool stop);

    pfstest::MemoryFile mem;
    pfstest::Recorder rec;
    ProcData* proc = nullptr;
    BufferedFile* file = nullptr;
};

bool HasEnd(const Events& events);

// How a table of reader cases is read: by which reader, whose opening
// sends the margins first or not, with which margins; endsAtFileEnd: the
// bodies end without the end-of-text byte, and the reader must leave the
// position at the end of the file, not past it.
struct ReadPlan {
    Reader reader;
    bool marginsFirst = false;
    bool endsAtFileEnd = false;
};

// One case of such a table: body read in one call, with the margins left
// and right, sends the opening of a read, then expected, and ends the
// document.  prepare sets up the record before the read and check looks at
// it after, when given.
void ExpectRead(const ReadPlan& plan, const Bytes& body, const Events& expected,
                std::int16_t left = 0, std::int16_t right = 70,
                const std::function<void(Body&)>& prepare = {},
                const std::function<void(Body&)>& check = {});

}  // namespace text2
