/*
 * Turns the callbacks of WalkContainer, run in a second thread, into steps the caller pulls with
 * Next. The visitor builds a step on its own stack, and Hand blocks the walk there until Next is
 * called again or the destructor stops it. One mutex guards the shared pointer, counts and flags,
 * and one condition variable wakes either side.
 */
#include "host/api/image_walk.h"

#include <exception>
#include <utility>
#include <vector>

#include "host/input/input_head.h"

namespace pfshost {

// The walk's visitor: each entry and problem handed over in turn.
class ImageWalk::Visitor final : public ContainerVisitor {
public:
    explicit Visitor(ImageWalk& walk) : walk_(walk) {}

    bool Entry(const SourceOrigin& origin, Input& content) override {
        WalkStep step;
        step.origin = origin;
        step.content = &content;
        step.kind = KindOf(content);
        return walk_.Hand(step);
    }

    void Problem(const ContainerProblem& problem) override {
        WalkStep step;
        step.origin = problem.where;
        step.problem = problem;
        walk_.Hand(step);
    }

private:
    // The kind the first bytes show, as a file's are identified.
    static std::optional<Identification> KindOf(Input& content) {
        const std::vector<std::uint8_t> head = ReadHead(content, kIdentifyBytes);
        return head.empty() ? std::nullopt : IdentifyBytes(head);
    }

    ImageWalk& walk_;
};

// thread_ is the last member declared, so the mutex, counts and flags exist before Run uses them.
ImageWalk::ImageWalk(std::string path, const WalkOptions& options)
    : path_(std::move(path)), options_(options), thread_([this] { Run(); }) {}

ImageWalk::~ImageWalk() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        // Ends the wait in Hand, which then sees stop_ and answers false.
        current_ = nullptr;
    }
    changed_.notify_all();
    thread_.join();
}

void ImageWalk::Run() {
    WalkResult result;
    // An exception leaving the thread's function would end the program, so it becomes a failed
    // result.
    try {
        Visitor visitor(*this);
        result = WalkContainer(path_, options_, visitor);
    } catch (const std::bad_alloc&) {
        result.opened = false;
        result.message = "walking " + path_ + " ran out of memory; free some memory and try again";
    } catch (const std::exception& e) {
        result.opened = false;
        result.message = "walking " + path_ + " failed: " + e.what();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    result_ = std::move(result);
    ended_ = true;
    changed_.notify_all();
}

bool ImageWalk::Hand(WalkStep& step) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_) return false;
    current_ = &step;
    ++handed_;
    changed_.notify_all();
    // Returning earlier would leave the caller with a pointer into a dead stack frame.
    changed_.wait(lock, [&] { return current_ != &step; });
    return !stop_;
}

const WalkStep* ImageWalk::Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Only the step taken before is let go: the walk may have handed the
    // next one over before it is asked for.
    if (held_) {
        held_ = false;
        current_ = nullptr;
        changed_.notify_all();
    }
    // After the first step both counts are 1, so the second call sleeps until Hand makes handed_ 2
    // or the walk ends.
    changed_.wait(lock, [&] { return ended_ || handed_ > taken_; });
    if (ended_) return nullptr;
    taken_ = handed_;
    held_ = true;
    return current_;
}

}  // namespace pfshost
