/*
 * Turns work and its results into single socket messages and checks them again on the far side.
 * Work goes out through SendJob or SendInputs, both over SendWithDescriptors, and comes in through
 * ReceiveJob or ReceiveWork, both over ReceiveWithDescriptors. Results go back under a one-letter
 * tag, and ReadAnswer, ReadDigest and ReadSettled answer false on a tag not their own, so a reader
 * can try them in turn. One send is taken to be one receive, so the socket must keep message
 * boundaries. Indexes travel as raw bytes in the machine's own order.
 */
#include "protocol.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "fields.h"
#include "pfshost/convert.h"
#include "pfshost/input.h"

namespace pfsconv {

namespace {

constexpr char kAnswerHere = 'a';
constexpr char kDigest = 'd';
constexpr char kAnswerInFile = 'f';
constexpr char kSettled = 's';
constexpr char kInputs = 'w';
constexpr std::size_t kMaxInlineAnswer = std::size_t{32} << 10;

// Must stay the size of the std::uint64_t that SendJob, SendInputs and ReceiveWork copy in and
// out.
constexpr std::size_t kIndexBytes = 8;
// The path, and where the document lies when it is inside an image.
constexpr std::size_t kMaxJobMessage = kIndexBytes + (std::size_t{1} << 17);

// Replaces the whole of a file with data, leaving its offset alone (the
// batch reads the same open file).
bool ReplaceWhole(int fd, const std::string& data) {
    // Emptying the file first matters when the new answer is shorter than the last: a leftover
    // tail would make Decode fail, as it wants its input used up exactly.
    if (ftruncate(fd, 0) != 0) return false;
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as a failure, or the loop could go round forever.
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// A job message's header: its one part, and room for the two descriptors.
struct JobHeader {
    JobHeader(void* data, std::size_t size) : part{data, size} {
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
    }
    // header points at part and control in this same object, so a copy would point into the object
    // it was copied from.
    JobHeader(const JobHeader&) = delete;
    JobHeader& operator=(const JobHeader&) = delete;

    iovec part;
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr header{};
};

}  // namespace

// The order of the fields is the format: nothing in it names them, so a change here needs the same
// change in Decode. A list goes as its length, then its items.
std::string Encode(const WorkerAnswer& a) {
    std::string out;
    PutString(out, std::to_string(a.status));
    PutString(out, a.message);
    PutString(out, std::to_string(a.warnings.size()));
    for (const std::string& w : a.warnings) PutString(out, w);
    PutString(out, a.kind);
    PutString(out, std::to_string(a.typeId));
    PutString(out, std::to_string(a.lost.size()));
    for (const std::string& l : a.lost) PutString(out, l);
    PutString(out, std::to_string(a.size));
    PutString(out, a.sha256);
    PutString(out, a.outputSha256);
    PutString(out, a.last ? "1" : "0");
    // Shifted by one so that no negative number is written: -1 goes as 0 and 3 as 4. Decode takes
    // the one off again.
    PutString(out, std::to_string(a.outcome + 1));
    PutString(out, std::to_string(a.examined));
    PutString(out, a.output);
    PutString(out, a.imageSkipped ? "1" : "0");
    PutString(out, a.timed ? "1" : "0");
    return out;
}

// Reads the fields in Encode's order and stops at the first that does not fit. On false, a may
// already hold some of the new fields, so it must not be used.
bool Decode(const std::string& in, WorkerAnswer& a) {
    std::size_t at = 0;
    int count = 0;
    // The count is capped before the resize below, so that a damaged message cannot ask for a huge
    // list. The cap on the status just lets kStatusMemoryLimit through.
    if (!GetNumber(in, at, a.status, 100) || !GetString(in, at, a.message) || !GetNumber(in, at, count, 100000)) {
        return false;
    }
    a.warnings.resize(static_cast<std::size_t>(count));
    for (std::string& w : a.warnings) {
        if (!GetString(in, at, w)) return false;
    }
    if (!GetString(in, at, a.kind) || !GetNumber(in, at, a.typeId, 65535) || !GetNumber(in, at, count, 1000)) {
        return false;
    }
    a.lost.resize(static_cast<std::size_t>(count));
    for (std::string& l : a.lost) {
        if (!GetString(in, at, l)) return false;
    }
    int last = 0, outcome = 0, imageSkipped = 0, timed = 0;
    if (!GetNumber(in, at, a.size, pfshost::kMaxInputSize) || !GetString(in, at, a.sha256) ||
        !GetString(in, at, a.outputSha256) || !GetNumber(in, at, last, 1) || !GetNumber(in, at, outcome, 1000) ||
        !GetNumber(in, at, a.examined, UINT64_MAX) || !GetString(in, at, a.output) ||
        !GetNumber(in, at, imageSkipped, 1) || !GetNumber(in, at, timed, 1)) {
        return false;
    }
    a.last = last == 1;
    a.outcome = outcome - 1;
    a.imageSkipped = imageSkipped == 1;
    a.timed = timed == 1;
    // Bytes left over mean that this was no answer, even if the fields all read well.
    return at == in.size();
}

// Writes at the descriptor's own offset and moves it, unlike ReplaceWhole. A short write is
// carried on from done: if 4 of 10 bytes are taken, the next write offers the last 6.
bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = write(fd, data.data() + done, data.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// The number of bytes gathered so far is also the next file offset, so the descriptor's own offset
// neither matters nor moves. A file of 100000 bytes comes as 65536, then 34464, then 0, which ends
// the loop.
bool ReadFromStart(int fd, std::string& data) {
    data.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(data.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        data.append(buffer, static_cast<std::size_t>(got));
    }
}

bool SendWithDescriptors(int socketFd, const std::string& message, int firstFd, int secondFd) {
    JobHeader job(const_cast<char*>(message.data()), message.size());
    msghdr& header = job.header;
    const int fds[2] = {firstFd, secondFd};
    // firstFd decides: when it is negative nothing is attached, whatever secondFd is. An input
    // without an output gives 1.
    const std::size_t count = firstFd < 0 ? 0 : secondFd < 0 ? 1 : 2;
    if (count == 0) {
        header.msg_control = nullptr;
        header.msg_controllen = 0;
    } else {
        // CMSG_SPACE counts the padding after the data and sizes the control area; CMSG_LEN leaves
        // it out and is what the receiver compares cmsg_len with.
        header.msg_controllen = CMSG_SPACE(count * sizeof(int));
        cmsghdr* rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(count * sizeof(int));
        std::memcpy(CMSG_DATA(rights), fds, count * sizeof(int));
    }
    ssize_t sent = 0;
    do {
        sent = sendmsg(socketFd, &header, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(message.size());
}

bool ReceiveWithDescriptors(int socketFd, std::vector<char>& buffer, std::string& message, FdGuard& first,
                            FdGuard& second) {
    JobHeader job(buffer.data(), buffer.size());
    msghdr& header = job.header;
    ssize_t got = 0;
    do {
        // Close-on-exec is set as the descriptors arrive, leaving no moment in which a program
        // started by another thread could inherit them.
        got = recvmsg(socketFd, &header, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    // A closed socket gives 0, and so would an empty message; both end here with first and second
    // untouched.
    if (got <= 0) return false;
    int fds[2] = {-1, -1};
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS &&
            (c->cmsg_len == CMSG_LEN(sizeof fds) || c->cmsg_len == CMSG_LEN(sizeof fds[0]))) {
            std::memcpy(fds, CMSG_DATA(c), c->cmsg_len - CMSG_LEN(0));
        }
    }
    // The guards take the descriptors before the truncation check, so that those of a refused
    // message have an owner too.
    first = FdGuard(fds[0]);
    second = FdGuard(fds[1]);
    if ((header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) return false;
    message.assign(buffer.data(), static_cast<std::size_t>(got));
    return true;
}

// Lays the message out as 8 bytes of index, the origin as a string field, then the path. The path
// runs to the end of the message, so it needs no length of its own.
bool SendJob(int socketFd, std::size_t index, const std::string& path, int inFd, int outFd,
             const std::string& origin) {
    std::string message(kIndexBytes, '\0');
    std::uint64_t n = index;
    std::memcpy(message.data(), &n, kIndexBytes);
    PutString(message, origin);
    message += path;
    if (message.size() > kMaxJobMessage) {
        errno = ENAMETOOLONG;
        return false;
    }
    // A job that only hashes its input has no output to carry.
    return SendWithDescriptors(socketFd, message, inFd, outFd);
}

namespace {

// A job's message as SendJob makes it, its input open as in.
bool ParseJob(const std::string& message, const FdGuard& in, std::string& path, std::string& origin) {
    if (message.size() < kIndexBytes || in.Get() < 0) return false;
    std::size_t at = kIndexBytes;
    if (!GetString(message, at, origin)) return false;
    path = message.substr(at);
    return true;
}

}  // namespace

bool ReceiveJob(int socketFd, std::string& path, FdGuard& in, FdGuard& out, std::string& origin) {
    std::vector<char> buffer(kMaxJobMessage);
    std::string message;
    return ReceiveWithDescriptors(socketFd, buffer, message, in, out) && ParseJob(message, in, path, origin);
}

// The string starts out as all tag bytes, and the loop overwrites all but the first. Three indexes
// make 1 + 3 * 8 = 25 bytes, and at most 16384 fit the limit. An empty list would go out as a lone
// tag, which ReceiveWork refuses, so pass at least one index.
bool SendInputs(int socketFd, std::span<const std::size_t> indexes) {
    std::string message(1 + indexes.size() * kIndexBytes, kInputs);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const std::uint64_t n = indexes[i];
        std::memcpy(message.data() + 1 + i * kIndexBytes, &n, kIndexBytes);
    }
    if (message.size() > kMaxJobMessage) {
        errno = EMSGSIZE;
        return false;
    }
    return SendWithDescriptors(socketFd, message, -1, -1);
}

bool ReceiveWork(int socketFd, std::vector<std::size_t>& inputs, std::string& path, FdGuard& in, FdGuard& out,
                 std::string& origin) {
    // Kept between calls to spare an allocation of some 128 KiB each time. All callers share it,
    // so two threads must not be in here at once.
    static std::vector<char> buffer(kMaxJobMessage);
    std::string message;
    inputs.clear();
    if (!ReceiveWithDescriptors(socketFd, buffer, message, in, out)) return false;
    // The descriptor is tested before the tag because a job begins with its raw index, which can
    // look like the tag: on a little-endian machine, index 119 starts with the byte 'w'.
    if (in.Get() >= 0 || message.empty() || message[0] != kInputs) return ParseJob(message, in, path, origin);
    if (message.size() == 1 || (message.size() - 1) % kIndexBytes != 0 || out.Get() >= 0) return false;
    for (std::size_t at = 1; at < message.size(); at += kIndexBytes) {
        std::uint64_t n = 0;
        std::memcpy(&n, message.data() + at, kIndexBytes);
        inputs.push_back(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReceiveJob(int socketFd, std::string& path, FdGuard& in, FdGuard& out) {
    std::string origin;
    return ReceiveJob(socketFd, path, in, out, origin);
}

// A long answer is in the file before its tag is sent, since the tag tells the batch to read it.
// 32768 encoded bytes still go on the socket; one more goes to the file. The next long answer
// replaces the file, so this one must have been read by then.
bool SendAnswer(int socketFd, int answerFd, const WorkerAnswer& answer) {
    const std::string encoded = Encode(answer);
    std::string message(1, kAnswerInFile);
    if (encoded.size() <= kMaxInlineAnswer) {
        message[0] = kAnswerHere;
        message += encoded;
    } else if (!ReplaceWhole(answerFd, encoded)) {
        return false;
    }
    ssize_t sent = 0;
    do {
        sent = send(socketFd, message.data(), message.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(message.size());
}

bool SendDigest(int socketFd, std::uint64_t size, const std::string& sha256) {
    std::string message(1, kDigest);
    PutString(message, std::to_string(size));
    PutString(message, sha256);
    ssize_t sent = 0;
    do {
        sent = send(socketFd, message.data(), message.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(message.size());
}

bool ReadDigest(std::span<const char> message, std::uint64_t& size, std::string& sha256) {
    if (message.empty() || message[0] != kDigest) return false;
    const std::string body(message.data() + 1, message.size() - 1);
    std::size_t at = 0;
    return GetNumber(body, at, size, pfshost::kMaxInputSize) && GetString(body, at, sha256) && at == body.size();
}

// There is no file to fall back on. The limit counts the tag here, so at most 32767 encoded bytes
// fit, and a longer message is refused unsent.
bool SendSettled(int socketFd, const WorkerAnswer& settled) {
    const std::string message = kSettled + Encode(settled);
    if (message.size() > kMaxInlineAnswer) return false;
    ssize_t sent = 0;
    do {
        sent = send(socketFd, message.data(), message.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(message.size());
}

bool ReadSettled(std::span<const char> message, WorkerAnswer& settled) {
    if (message.empty() || message[0] != kSettled) return false;
    return Decode(std::string(message.data() + 1, message.size() - 1), settled);
}

Outcome OutcomeOfStatus(int status) {
    switch (static_cast<pfshost::Status>(status)) {
        case pfshost::Status::Converted: return Outcome::Converted;
        case pfshost::Status::NotADocument: return Outcome::NotADocument;
        case pfshost::Status::InputError: return Outcome::InputError;
        case pfshost::Status::OutputError: return Outcome::OutputError;
        case pfshost::Status::ModuleError: return Outcome::ModuleError;
        default: break;
    }
    return status == kStatusMemoryLimit ? Outcome::MemoryLimit : Outcome::Crashed;
}

std::size_t MaxAnswerMessage() { return kMaxInlineAnswer + 1; }

bool ReadAnswer(std::span<const char> message, int answerFd, WorkerAnswer& answer) {
    std::string encoded;
    // The file is read only when its tag is the whole message. The size is tested before
    // message[0], so an empty message is refused without being indexed.
    if (!message.empty() && message[0] == kAnswerHere) {
        encoded.assign(message.data() + 1, message.size() - 1);
    } else if (message.size() != 1 || message[0] != kAnswerInFile || !ReadFromStart(answerFd, encoded)) {
        return false;
    }
    return Decode(encoded, answer);
}

}  // namespace pfsconv
