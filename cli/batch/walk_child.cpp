/*
 * Runs in a forked child: it prepares the process, hands a visitor to WalkContainer and turns what
 * the visitor is told into messages on one socket. For an entry the visitor sends an Ask, blocks
 * until the answer arrives, copies the bytes into a temporary file and sends its descriptor. A
 * refused or failed copy still yields an Entry message, with text in place of the descriptor.
 */
#include "walk_child.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "memory_limit.h"
#include "pfshost/kinds.h"
#include "pfshost/text.h"
#include "system.h"
#include "walk_protocol.h"

namespace pfsconv {

namespace {

// Names longer than any file system keeps are cut, so that every message
// fits the socket whatever a hostile archive names its members.
constexpr std::size_t kMaxPart = 1024;
constexpr std::size_t kMaxParts = 64;

// Path parts are dropped from the front, so the last ones survive, while container levels are
// dropped from the back. With 70 of each, parts 7 to 70 and levels 1 to 64 remain.
void CutNames(pfshost::SourceOrigin& origin) {
    if (origin.path.size() > kMaxParts) origin.path.erase(origin.path.begin(), origin.path.end() - kMaxParts);
    for (std::string& part : origin.path) part.resize(std::min(part.size(), kMaxPart));
    if (origin.levels.size() > kMaxParts) origin.levels.resize(kMaxParts);
    for (pfshost::ContainerLevel& level : origin.levels) level.name.resize(std::min(level.name.size(), 4 * kMaxPart));
}

// An unnamed file in the temporary folder (TMPDIR, else /tmp), gone once
// the last descriptor of it closes; -1 with errno set when none can be made.
int UnnamedTemporary() {
    const char* set = std::getenv("TMPDIR");
    const std::string folder = set != nullptr && *set != '\0' ? set : "/tmp";
    // O_TMPFILE makes a file that never has a name, but not every file system supports it; the
    // file made and unlinked below is the fallback.
    const int fd = open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = folder + "/.pfsconv-entry-XXXXXX";
    const int made = mkostemp(name.data(), O_CLOEXEC);
    if (made >= 0) unlink(name.c_str());
    return made;
}

// Copies up to limit bytes of content into fd; answers "" or what failed.
std::string Copy(pfshost::Input& content, int fd, std::uint64_t limit, std::uint64_t& copied) {
    std::vector<char> buffer(std::size_t{1} << 20);
    copied = 0;
    while (copied < limit) {
        // The last read is shortened so that copied never passes limit: for 2.5 MiB, full reads
        // take 1 MiB, 1 MiB and 512 KiB. Content that ends sooner is no failure, and copied then
        // tells its true length.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), limit - copied));
        const std::int64_t got = content.ReadAt(copied, buffer.data(), want);
        if (got < 0) {
            return content.Error().empty() ? "its bytes could not be read; check the image and the disk it lies on"
                                           : content.Error();
        }
        if (got == 0) break;
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(got)) {
            // write may take fewer bytes than offered, so the rest of the chunk is offered again
            // from done.
            const ssize_t put = write(fd, buffer.data() + done, static_cast<std::size_t>(got) - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                return "its copy could not be written to the temporary folder: " + Errno(errno) +
                       "; free some space there or set TMPDIR to a folder with room";
            }
            done += static_cast<std::size_t>(put);
        }
        copied += static_cast<std::uint64_t>(got);
    }
    return "";
}

class Forwarder final : public pfshost::ContainerVisitor {
public:
    Forwarder(int socketFd, WalkCopy copy) : socket_(socketFd), copy_(copy) {}

    // Returns false only when the exchange itself breaks: a message could not be sent or received,
    // or the answer was neither Go nor Refuse. Trouble with the one entry travels in entry.message
    // instead.
    bool Entry(const pfshost::SourceOrigin& origin, pfshost::Input& content) override {
        // This figure is both the size asked for and the limit given to Copy, so the file cannot
        // outgrow what the batch granted.
        const std::uint64_t size = copy_ == WalkCopy::Head
                                       ? std::min<std::uint64_t>(content.Size(), pfshost::kIdentifyBytes)
                                       : content.Size();
        WalkMessage ask;
        ask.tag = WalkTag::Ask;
        ask.size = size;
        WalkMessage answer;
        if (!SendWalkMessage(socket_, ask) || !ReceiveWalkMessage(socket_, answer)) return false;   // the batch went
        WalkMessage entry;
        entry.tag = WalkTag::Entry;
        entry.origin = origin;
        CutNames(entry.origin);
        if (answer.tag == WalkTag::Refuse) {
            entry.message = "its " + std::to_string(content.Size()) +
                            " bytes need more temporary space than --temp-limit allows; give a larger --temp-limit";
        } else if (answer.tag != WalkTag::Go) {
            return false;
        } else {
            entry.content = FdGuard(UnnamedTemporary());
            if (entry.content.Get() < 0) {
                entry.message = "no temporary file could be made for it: " + Errno(errno) +
                                "; set TMPDIR to a folder with room";
            } else {
                // Copy counts straight into entry.size, so the message reports the bytes copied,
                // which can be fewer than were asked for. After a failure the descriptor is
                // dropped, so a partial copy is never passed off as the entry.
                entry.message = Copy(content, entry.content.Get(), size, entry.size);
                if (!entry.message.empty()) entry.content.Reset();
            }
        }
        return SendWalkMessage(socket_, entry);
    }

    // Needs no Ask, as no temporary file is involved. The result of the send is ignored because
    // there is no way to return it from here.
    void Problem(const pfshost::ContainerProblem& problem) override {
        WalkMessage m;
        m.tag = WalkTag::Problem;
        m.problem = problem.kind;
        m.origin = problem.where;
        CutNames(m.origin);
        m.message = problem.message.substr(0, 8 * kMaxPart);
        SendWalkMessage(socket_, m);
    }

private:
    int socket_;
    WalkCopy copy_;
};

}  // namespace

[[noreturn]] void RunWalk(int socketFd, const std::string& path, const pfshost::WalkOptions& options, WalkCopy copy,
                          const sigset_t& mask) {
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    // A terminal sends these to the whole group: the batch decides when the walk stops.
    for (int sig : {SIGINT, SIGHUP, SIGQUIT}) signal(sig, SIG_IGN);
    signal(SIGTERM, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    LimitConversionMemory();
    Forwarder forwarder(socketFd, copy);
    const pfshost::WalkResult result = pfshost::WalkContainer(path, options, forwarder);
    WalkMessage end;
    end.tag = WalkTag::End;
    end.opened = result.opened;
    end.message = result.message.substr(0, 8 * kMaxPart);
    end.entries = result.entries;
    end.problems = result.problems;
    SendWalkMessage(socketFd, end);
    // _exit skips the exit handlers and stream buffers that fork copied from the batch, which are
    // the batch's own to run and flush.
    _exit(0);
}

}  // namespace pfsconv
