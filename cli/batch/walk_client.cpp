/*
 * Owns one forked walk at a time, as a process id and the batch's end of a socket pair. After
 * Start, the caller alternates Read with Answer for each Ask, polls Late, and ends with Finish or
 * Stop, which both reap the child. Start must not be called while a walk is running, or its
 * process id would be lost.
 */
#include "walk_client.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "read_progress.h"

namespace pfsconv {

namespace {

// The walk's socket, as the one descriptor beyond the standard ones.
constexpr int kWalkSocket = 3;

}  // namespace

WalkClient::~WalkClient() {
    if (Running()) Stop();
}

bool WalkClient::Start(const std::string& path, const pfshost::WalkOptions& options, WalkCopy copy,
                       const sigset_t& mask) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
    FdGuard mine(pair[0]), theirs(pair[1]);
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = fork();
    if (pid == 0) {
        // Nothing of the batch stays open here (its workers' sockets would
        // outlive the workers, its queued entries their conversions).
        if (dup2(theirs.Get(), kWalkSocket) < 0) _exit(70);
        // This also closes the child's copy of the batch's end; while that stayed open, the child
        // would never see the batch close the socket.
        close_range(kWalkSocket + 1, ~0U, 0);
        RunWalk(kWalkSocket, path, options, copy, mask);
    }
    if (pid < 0) return false;
    pid_ = pid;
    socket_ = std::move(mine);
    progress_ = std::chrono::steady_clock::now();
    bytesRead_.reset();
    asked_.reset();
    return true;
}

// The clock restarts here because the wait for room was the batch's, not the walk's; otherwise
// Late could fire right after a long wait.
bool WalkClient::Answer(bool go) {
    WalkMessage m;
    m.tag = go ? WalkTag::Go : WalkTag::Refuse;
    asked_.reset();
    progress_ = std::chrono::steady_clock::now();
    return SendWalkMessage(socket_.Get(), m);
}

bool WalkClient::Read(WalkMessage& m) {
    if (!ReceiveWalkMessage(socket_.Get(), m)) return false;
    progress_ = std::chrono::steady_clock::now();
    if (m.tag == WalkTag::Ask) asked_ = m.size;
    return m.tag != WalkTag::Go && m.tag != WalkTag::Refuse;
}

bool WalkClient::Late(double seconds) {
    if (!Running() || Asking() || seconds <= 0) return false;
    const auto now = std::chrono::steady_clock::now();
    const std::optional<std::uint64_t> read = BytesReadBy(pid_);
    // The first count after Start differs from the empty bytesRead_ and so passes as progress. If
    // no count can be had, messages alone move the clock.
    if (read != bytesRead_) {
        bytesRead_ = read;
        progress_ = now;
        return false;
    }
    return std::chrono::duration<double>(now - progress_).count() > seconds;
}

int WalkClient::Reap() {
    // Closed before the wait, so that a child blocked on the socket wakes instead of leaving both
    // sides waiting.
    socket_.Reset();
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    asked_.reset();
    return status;
}

int WalkClient::Stop() {
    if (!Running()) return 0;
    kill(pid_, SIGKILL);
    return Reap();
}

int WalkClient::Finish() { return Running() ? Reap() : 0; }

}  // namespace pfsconv
