// The batch's side of the walk of one image or archive (walk_child.h):
// starting the walk's process, reading what it sends, answering its Asks,
// and the rule that stops a walk that no longer gets on: a walk that owes
// the batch its next message and neither sends one nor reads a byte of
// the image for the time allowed is stopped, however long the whole walk
// takes (a big image's digest and copies keep reading, and so count as
// progress).
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "pfshost/containers.h"
#include "system.h"
#include "walk_child.h"
#include "walk_protocol.h"

namespace pfsconv {

// A walk that owes the batch a message may go this many times the time
// limit of one document (--timeout) without a message or a byte read.
inline constexpr double kWalkPatience = 4;

class WalkClient {
public:
    WalkClient() = default;
    WalkClient(const WalkClient&) = delete;
    WalkClient& operator=(const WalkClient&) = delete;
    ~WalkClient();

    // Forks the walk of path; answers false with errno set when it cannot.
    // The walk's process keeps no descriptor of the batch but its socket
    // and the standard ones.
    bool Start(const std::string& path, const pfshost::WalkOptions& options, WalkCopy copy, const sigset_t& mask);

    int Socket() const { return socket_.Get(); }
    bool Running() const { return pid_ > 0; }
    // The walk waits for leave to send an entry of AskedSize() bytes.
    bool Asking() const { return asked_.has_value(); }
    std::uint64_t AskedSize() const { return asked_.value_or(0); }
    // Answers the Ask: Go, or Refuse (the entry would pass the temporary limit).
    bool Answer(bool go);

    // Reads the message now waiting on the socket; false when the walk
    // ended or sent what is no message (then Stop it).
    bool Read(WalkMessage& m);

    // Whether the walk owes a message and has shown no progress for
    // seconds (0: never).
    bool Late(double seconds);

    // Kills the walk (when still running) and waits for its end; answers
    // its wait status.
    int Stop();
    // Waits for the end of a walk that has sent End; answers its wait status.
    int Finish();

private:
    int Reap();

    pid_t pid_ = -1;
    FdGuard socket_;
    std::optional<std::uint64_t> asked_;
    std::optional<std::uint64_t> bytesRead_;
    std::chrono::steady_clock::time_point progress_;
};

}  // namespace pfsconv
