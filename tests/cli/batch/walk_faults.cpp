// Preloaded into pfsconv, makes the walk of a disk image fail after it has
// sent some entries, as a walk of a hostile image might: with
// PFS_WALK_FAULT=crash:N the walk dies of a fault instead of sending its
// entry N+1, with stall:N it stops there for ever, reading nothing.  The
// walk's entries are the messages that begin with 'e' and a digit
// (cli/batch/walk_protocol.cpp); nothing else of pfsconv sends those.
#include <dlfcn.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using SendFn = ssize_t (*)(int, const msghdr*, int);

bool IsEntry(const msghdr* message) {
    if (message->msg_iovlen < 1 || message->msg_iov[0].iov_len < 2) return false;
    const char* bytes = static_cast<const char*>(message->msg_iov[0].iov_base);
    return bytes[0] == 'e' && bytes[1] >= '0' && bytes[1] <= '9';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t sendmsg(int fd, const msghdr* message, int flags) {
    static int sent = 0;
    const char* fault = std::getenv("PFS_WALK_FAULT");
    if (fault != nullptr && IsEntry(message)) {
        const char* colon = std::strchr(fault, ':');
        const int after = colon != nullptr ? std::atoi(colon + 1) : 0;
        if (sent++ >= after) {
            if (std::strncmp(fault, "crash", 5) == 0) raise(SIGSEGV);
            for (;;) pause();
        }
    }
    static const auto next = reinterpret_cast<SendFn>(dlsym(RTLD_NEXT, "sendmsg"));
    return next(fd, message, flags);
}
