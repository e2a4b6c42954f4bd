#include "header/tabtable.h"

#include <algorithm>

namespace pfs {

namespace {

// The merged table keeps one slot fewer than a header has tab slots: when
// all 78 are stops, the marker takes the place of the last.
constexpr int kMergeLimit = kMaxHeaderTabs;

// Columns are ordered as signed 16-bit numbers: 0x8000 and above sort first.
constexpr std::int16_t Signed(std::uint16_t column) { return static_cast<std::int16_t>(column); }

// A plain exchange sort: the lists are at most 78 columns long.
void SortColumns(std::uint16_t* columns, int count) {
    for (int pass = 0; pass < count; ++pass) {
        for (int i = 0; i + 1 < count; ++i) {
            if (Signed(columns[i + 1]) < Signed(columns[i])) std::swap(columns[i], columns[i + 1]);
        }
    }
}

// A count as the lists can hold it.
int ListCount(std::int16_t count) { return std::clamp<int>(count, 0, kMaxHeaderTabs); }

}  // namespace

void BuildTabTable(std::int16_t ordinaryCount, std::int16_t decimalCount,
                   std::uint16_t* ordinary, std::uint16_t* decimal, ProcData* proc) {
    const int nOrdinary = ListCount(ordinaryCount);
    const int nDecimal = ListCount(decimalCount);
    SortColumns(ordinary, nOrdinary);
    SortColumns(decimal, nDecimal);

    SaveArea& save = proc->save;
    int k = 0;
    int i = 0;
    int j = 0;
    auto store = [&](std::uint16_t column, std::uint8_t kind) {
        save.tabPos[k] = column;
        save.tabKind[k] = kind;
        ++k;
    };
    // On equal columns the decimal stop goes first; both are kept.
    while (k < kMergeLimit && i < nOrdinary && j < nDecimal) {
        if (Signed(decimal[j]) <= Signed(ordinary[i])) {
            store(decimal[j++], kTabDecimal);
        } else {
            store(ordinary[i++], kTabOrdinary);
        }
    }
    while (k < kMergeLimit && i < nOrdinary) store(ordinary[i++], kTabOrdinary);
    while (k < kMergeLimit && j < nDecimal) store(decimal[j++], kTabDecimal);
    if (k == kMergeLimit) k = kMergeLimit - 1;

    save.tabPos[k] = kTabEndMarker;
    save.tabCount = static_cast<std::int16_t>(k);
}

void SendTabTable(ProcData* proc) {
    StartTabs(proc);
    const SaveArea& save = proc->save;
    for (int i = 0; i < save.tabCount && i < kMaxTabsSent; ++i) {
        // Filled afresh for every stop; the host may keep nothing of it.
        TabStopRec stop{};
        const bool decimalTab = save.tabKind[i] == kTabDecimal;
        stop.kind = decimalTab ? SO_TAB_DECIMAL : SO_TAB_ORDINARY;
        stop.alignChar = decimalTab ? SO_TAB_ALIGN_DECIMAL : SO_TAB_ALIGN_NONE;
        stop.zero = 0;
        stop.position = static_cast<std::int32_t>(Signed(save.tabPos[i])) * kColumn;
        PutTabStop(proc, &stop);
    }
    EndTabs(proc);
}

}  // namespace pfs
