// The tab-stop table held in the save area, and sending it to the host.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

inline constexpr int kMaxHeaderTabs = 78;   // tab slots of a Write header
inline constexpr int kMaxTabsSent = 30;

// Sorts both column lists and merges them into the table (at most 77 stops,
// decimal before ordinary on equal columns).
void BuildTabTable(std::int16_t ordinaryCount, std::int16_t decimalCount,
                   std::uint16_t* ordinary, std::uint16_t* decimal, ProcData* proc);
// SoStartTabs, the first 30 stops, SoEndTabs.
void SendTabTable(ProcData* proc);

}  // namespace pfs
