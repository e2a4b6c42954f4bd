// Where TreeOf puts an entry's output: partitions, deleted and carved
// files apart from live ones, nested levels as folders of their own name,
// and no part that climbs out of the output folder.
#include <gtest/gtest.h>

#include "pfshost/containers.h"

namespace {

using pfshost::ContainerLevel;
using pfshost::SourceOrigin;

SourceOrigin Origin(std::vector<ContainerLevel> levels, std::vector<std::string> path, int partition = -1,
                    bool deleted = false) {
    SourceOrigin origin;
    origin.levels = std::move(levels);
    origin.path = std::move(path);
    origin.partition = partition;
    origin.deleted = deleted;
    return origin;
}

TEST(TreeOf, PlacesEachEntryApart) {
    const ContainerLevel disk{"disk.img", "raw", "", -1, false};
    SourceOrigin carved = Origin({disk}, {"4096.pfs"});
    carved.carved = true;
    const struct {
        SourceOrigin origin;
        std::vector<std::string> tree;
    } cases[] = {
        {Origin({disk}, {"DOCS", "LETTER.PFS"}), {"DOCS", "LETTER.PFS"}},
        {Origin({disk}, {"DOCS", "LETTER.PFS"}, 1), {"partition-1", "DOCS", "LETTER.PFS"}},
        {Origin({disk}, {"DOCS", "_ETTER.PFS"}, -1, true), {"deleted", "DOCS", "_ETTER.PFS"}},
        {Origin({disk}, {"DOCS", "_ETTER.PFS"}, 0, true), {"partition-0", "deleted", "DOCS", "_ETTER.PFS"}},
        {carved, {"carved", "4096.pfs"}},
        {Origin({disk, {"OLD/A.ZIP", "zip", "", 2, false}}, {"docs", "memo.pfs"}),
         {"partition-2", "OLD", "A.ZIP", "docs", "memo.pfs"}},
        {Origin({disk, {"A.ZIP", "zip", "", -1, true}}, {"memo.pfs"}), {"deleted", "A.ZIP", "memo.pfs"}},
        {Origin({{"a.zip", "zip", "", -1, false}}, {"..", ".", "", "x", "..", "y.pfs"}),
         {"_..", "_.", "_", "x", "_..", "y.pfs"}},
        // A damaged entry's name: still a name of its own.
        {Origin({disk}, {""}), {"_"}},
        {Origin({disk}, {".."}, -1, true), {"deleted", "_.."}},
        {Origin({disk, {"./A//B.ZIP", "zip", "", -1, false}}, {"a/../b"}), {"A", "B.ZIP", "a", "_..", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(pfshost::TreeOf(c.origin), c.tree);
}

}  // namespace
