// An image's walk taken one entry at a time, for the C interface's
// pfshost_image_next: WalkContainer goes through the image in a thread of
// its own and waits in each entry until the caller asks for the next, so
// that the entry's content can be read in place (a stream of an archive
// cannot be gone back over) while it is the current one, and nothing of
// the image is held but that one entry.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "pfshost/containers.h"
#include "pfshost/input.h"
#include "pfshost/kinds.h"
#include "pfshost/origin.h"

namespace pfshost {

// One step of the walk: a file (with its content, valid while it is the
// current step) or a part that could not be walked.
struct WalkStep {
    SourceOrigin origin;
    Input* content = nullptr;               // nullptr for a problem
    std::optional<Identification> kind;     // from the first bytes
    std::optional<ContainerProblem> problem;
};

class ImageWalk {
public:
    // Starts the walk of path in its own thread.
    ImageWalk(std::string path, const WalkOptions& options);
    // Stops the walk at the entry it waits in, and waits for its end.
    ~ImageWalk();
    ImageWalk(const ImageWalk&) = delete;
    ImageWalk& operator=(const ImageWalk&) = delete;

    // Lets the current step go and waits for the next: nullptr when the
    // walk has ended (then Result() says how).
    const WalkStep* Next();
    const WalkResult& Result() const { return result_; }

private:
    class Visitor;
    void Run();
    // In the walk's thread: hands step over and waits until it is let go.
    bool Hand(WalkStep& step);

    const std::string path_;
    const WalkOptions options_;
    std::mutex mutex_;
    std::condition_variable changed_;
    WalkStep* current_ = nullptr;   // the step handed over and not yet let go
    std::uint64_t handed_ = 0;      // steps handed over, and of them taken by Next
    std::uint64_t taken_ = 0;
    bool held_ = false;             // Next handed current_ out and has not let it go
    bool ended_ = false;
    bool stop_ = false;
    WalkResult result_;
    std::thread thread_;
};

}  // namespace pfshost
