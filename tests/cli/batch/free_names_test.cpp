// Which inputs of a batch get an output name that no other input could
// take, so that it can be given before any input is read: any two inputs
// that could meet at one name, as the batch names outputs (the input's name
// with its extension replaced, or, after an earlier document took that,
// its whole name with the format's extension), are both left to the batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/batch/free_names.h"
#include "cli/batch/inputs.h"

namespace {

using pfsconv::BatchInputs;
using pfsconv::Source;

BatchInputs Listed(const std::vector<std::string>& paths) {
    BatchInputs inputs;
    inputs.source = Source::Listed;
    for (const std::string& path : paths) inputs.list.Add(path);
    return inputs;
}

TEST(BatchFreeNames, InputsThatCouldMeetAtANameAreNotFree) {
    struct Case {
        const char* what;
        std::vector<std::string> paths;
        std::vector<bool> free;
    };
    const Case cases[] = {
        {"names of their own", {"a.doc", "b.doc", "sub/a.doc"}, {true, true, true}},
        {"the same stem, another extension", {"a.doc", "a.wri", "c.doc"}, {false, false, true}},
        {"one input's output name another's whole name", {"memo", "memo.doc"}, {false, false}},
        {"an input named as another's output", {"a.doc", "a.txt"}, {false, false}},
        // The second keeps "a.txt" whatever the first becomes; the first
        // could have to give way to the second's "a.txt.txt".
        {"the whole name of one the first name of another", {"a.txt.doc", "a.txt"}, {false, true}},
        {"one path listed twice", {"x/a.doc", "x/a.doc"}, {false, false}},
        {"the same name in two folders", {"x/a.doc", "y/a.doc"}, {true, true}},
        {"a path that leaves no name", {"..", "a.doc"}, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pfsconv::FreeOutputNames(Listed(c.paths), pfshost::Format::Text), c.free);
    }
}

}  // namespace
