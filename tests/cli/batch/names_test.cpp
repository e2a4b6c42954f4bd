// What the batch makes of the names it is given: the list of --files-from
// line by line, where each input's output goes for each way inputs are
// given, and every kept fuzz input replayed through the fuzz harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch/file_list.h"
#include "cli/batch/names.h"
#include "harness/batch_harness.h"
#include "support/kept_inputs.h"

namespace {

namespace fs = std::filesystem;
using pfsconv::Source;
using namespace std::string_literals;

// Checks how the batch reads a list of paths and where it places outputs, then replays stored
// inputs through the fuzz harness. The list cases run from memory and collect paths through a
// callback, so the paths delivered before an error can be compared too. The place cases compare a
// path's parts one by one. The tests share no state, and SCOPED_TRACE names the case or file that
// failed.
TEST(BatchNames, ListsReadLineByLine) {
    // The longest path a line may hold: 4095 bytes pass and 4096 are refused. The line end and the
    // one CR dropped before it do not count.
    const std::string longest(4095, 'a');
    struct Case {
        const char* what;
        std::string list;
        std::vector<std::string> paths;
        std::string error;   // a part of the message; "" when the list is read
    };
    const Case cases[] = {
        {"lines", "a.doc\nb/c.doc\n", {"a.doc", "b/c.doc"}, ""},
        {"no line end at the end", "a.doc\nb.doc", {"a.doc", "b.doc"}, ""},
        {"CR LF, empty lines", "a.doc\r\n\r\n\nb.doc\r\n", {"a.doc", "b.doc"}, ""},
        {"only one CR dropped", "a.doc\r\r\n", {"a.doc\r"}, ""},
        {"spaces kept", " a b.doc \n", {" a b.doc "}, ""},
        {"the longest path", longest + "\n", {longest}, ""},
        {"the longest path and a CR", longest + "\r\n", {longest}, ""},
        {"a byte too long", "a.doc\n" + longest + "b\n", {"a.doc"}, "line 2 of the list of files L is longer than 4095"},
        {"too long without a line end", longest + "b", {}, "line 1 of the list of files L is longer"},
        {"far too long", std::string(100000, 'x'), {}, "line 1 of the list of files L is longer"},
        {"a NUL", "a.doc\n\nb\0c.doc\nd.doc\n"s, {"a.doc"}, "line 3 of the list of files L holds a NUL byte"},
        {"NULs only", std::string(70000, '\0'), {}, "line 1 of the list of files L holds a NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.list);
        std::vector<std::string> paths;
        std::string error;
        // The callback gets a view, so each path is copied into a string of its own.
        const bool read = pfsconv::ReadListFrom(in, "L", [&](std::string_view p) { paths.emplace_back(p); }, error);
        EXPECT_EQ(read, c.error.empty()) << error;
        EXPECT_EQ(paths, c.paths);
        if (!c.error.empty()) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // The message must also name the option, so that the user knows which argument to
            // mend.
            EXPECT_NE(error.find("--files-from"), std::string::npos) << error;
        }
    }
}

TEST(BatchNames, OutputPlaces) {
    using Parts = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string path;
        Source source;
        std::size_t treePrefix;
        Parts place;
    };
    // A tree's file loses its first treePrefix bytes: "/tmp/a/b/" is 9 bytes, which leaves
    // letters/x.doc. A listed path keeps its folders, but "." goes, ".." cancels the folder before
    // it, and a climb above the start is dropped. A named path keeps its last part only. Where no
    // name remains, the place is empty.
    const Case cases[] = {
        {"a tree's file", "/tmp/a/b/letters/x.doc", Source::Tree, 9, {"letters", "x.doc"}},
        {"a relative tree's file", "in/x.doc", Source::Tree, 3, {"x.doc"}},
        {"a listed absolute path", "/tmp/a/x.doc", Source::Listed, 0, {"tmp", "a", "x.doc"}},
        {"a listed path that climbs", "../../a/./x.doc", Source::Listed, 0, {"a", "x.doc"}},
        {"a listed path climbing back", "a/b/../c.doc", Source::Listed, 0, {"a", "c.doc"}},
        {"a named absolute path", "/tmp/a/b/letter.pfs", Source::Named, 0, {"letter.pfs"}},
        {"a named relative path", "../x/./memo.pfs", Source::Named, 0, {"memo.pfs"}},
        {"a named root", "/", Source::Named, 0, {}},
        {"a named climb", "a/..", Source::Named, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pfsconv::PlaceOf(c.path, c.source, c.treePrefix), c.place);
    }
    // The prefix counts the separator: "/tmp/a/b" has 8 bytes and needs one more, while "in/"
    // already ends in a slash and stays at 3. These are the treePrefix values of the tree cases
    // above.
    EXPECT_EQ(pfsconv::JoinedPrefix("/tmp/a/b"), 9u);
    EXPECT_EQ(pfsconv::JoinedPrefix("in/"), 3u);
}

TEST(BatchNames, KeptFuzzInputsRunClean) {
    for (const char* folder : {"regressions/batch", "corpus/batch"}) {
        for (const fs::path& file : pfstest::KeptInputs(fs::path(PFS_FUZZ_DIR) / folder)) {
            SCOPED_TRACE(file.string());
            std::ifstream in(file, std::ios::binary);
            const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
            // A finding is caught for each input, so one failure does not keep the remaining files
            // from being replayed.
            try {
                pfsfuzz::RunBatchNamesInput(bytes.data(), bytes.size());
            } catch (const pfsfuzz::Finding& finding) {
                ADD_FAILURE() << "finding: " << finding.what();
            }
        }
    }
}

}  // namespace
