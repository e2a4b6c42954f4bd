/*
 * Writes the fuzz bytes to a temporary file and walks it with a visitor that throws Finding at a
 * broken rule. For each entry the visitor first checks the output tree, then reads the content
 * from offset 0 until a read gives 0 or fails. RunContainerInput removes the file whether the walk
 * returns or throws.
 */
#include "harness/container_harness.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pfshost/containers.h"

namespace pfsfuzz {
namespace {

class ReadingVisitor final : public pfshost::ContainerVisitor {
public:
    bool Entry(const pfshost::SourceOrigin& origin, pfshost::Input& content) override {
        const std::vector<std::string> tree = pfshost::TreeOf(origin);
        // A live entry needs at least one part, a deleted one at least two.
        if (tree.empty() || (origin.deleted && tree.size() < 2)) throw Finding("an entry with no name of its own in the output tree");
        for (const std::string& part : tree) {
            if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos) {
                throw Finding("an output tree part that leaves its folder: \"" + part + "\"");
            }
        }
        std::vector<char> block(509);  // odd, so that reads end inside sectors and clusters
        std::uint64_t offset = 0;
        for (;;) {
            const std::int64_t got = content.ReadAt(offset, block.data(), block.size());
            if (got < 0) {
                // A read may fail, which just ends this entry, provided the error has a text.
                if (content.Error().empty()) throw Finding("a failed read that says nothing");
                break;
            }
            if (got == 0) break;
            if (static_cast<std::uint64_t>(got) > block.size()) throw Finding("a read handed more than was asked");
            offset += static_cast<std::uint64_t>(got);
            // A 1000-byte entry can come as 509 and then 491 bytes; ending exactly at Size() is
            // allowed.
            if (offset > content.Size()) throw Finding("reads went past the entry's size");
        }
        return true;
    }
    void Problem(const pfshost::ContainerProblem& problem) override {
        if (problem.message.empty()) throw Finding("a problem with no message");
    }
};

}  // namespace

void RunContainerInput(const std::uint8_t* data, std::size_t size) {
    const char* folder = getenv("TMPDIR");
    std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/pfs-container-fuzz-XXXXXX";
    // mkstemp fills in the X's in name itself, so name is the real path from here on.
    const int fd = mkstemp(name.data());
    if (fd < 0) throw Finding("cannot make the temporary file the harness walks");
    const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    if (!written) {
        unlink(name.c_str());
        throw Finding("cannot write the temporary file the harness walks");
    }
    pfshost::WalkOptions options;
    options.maxExpandedBytes = 1 << 20;  // an archive bomb stops early
    ReadingVisitor visitor;
    try {
        pfshost::WalkContainer(name, options, visitor);
    } catch (...) {
        // A Finding from the visitor can leave this way too, so the file is removed before it is
        // passed on.
        unlink(name.c_str());
        throw;
    }
    unlink(name.c_str());
}

}  // namespace pfsfuzz
