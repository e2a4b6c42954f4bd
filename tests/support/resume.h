// Checks that a document converts the same however the host breaks the
// conversion up: in one read, in one read per break (the host answering 1
// at every break), and from every snapshot taken between those reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pfstest {

using ReadEvents = std::vector<std::string>;

// Opens doc with the host's typeId and expects:
// 1. One uninterrupted read (the host never stops) ends the document.
// 2. A host that answers 1 at every break and reads again until the
//    document ends sees, over all its reads, what the uninterrupted read
//    showed (compared as HostView, since every read opens with the state in
//    force); every read but the last ends with the stopping break.
// 3. A snapshot taken after any of those reads (VwStreamTell, VwGetData),
//    restored later on the same stream (VwSetData, VwStreamSeek), and on a
//    freshly opened one, reproduces exactly the reads that followed it.
// maxReads bounds the reads of a conversion, so a reader that never ends
// fails the test instead of hanging it.
void ExpectResumable(const std::vector<std::uint8_t>& doc, std::int16_t typeId,
                     int maxReads = 20000);

// What a host shows for the events of one or more reads: each character
// with the attributes and size in force, each paragraph break with the
// indents, alignment, spacing, margins and tab stops in force, and the
// other breaks, header/footer kinds and specials as they are.  Calls that
// only set state are folded into what they affect, and stop answers are
// dropped.
ReadEvents HostView(const std::vector<ReadEvents>& reads);

}  // namespace pfstest
