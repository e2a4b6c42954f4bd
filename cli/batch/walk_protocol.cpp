/*
 * Turns a WalkMessage into one socket message and back: a tag byte, then the fields that tag
 * carries, in a fixed order. The switches in SendWalkMessage and ReceiveWalkMessage must list the
 * same fields in the same order, so a change to one needs the same change to the other. An Entry's
 * descriptor travels beside the bytes, not in them.
 */
#include "walk_protocol.h"

#include <vector>

#include "fields.h"
#include "origin_codec.h"
#include "protocol.h"

namespace pfsconv {

namespace {

// Longer than any message a walk sends: the walk cuts the names it
// passes on (walk_child.cpp) well below this.
constexpr std::size_t kMaxWalkMessage = std::size_t{1} << 18;

bool KnownTag(char c) {
    switch (static_cast<WalkTag>(c)) {
        case WalkTag::Ask:
        case WalkTag::Go:
        case WalkTag::Refuse:
        case WalkTag::Entry:
        case WalkTag::Problem:
        case WalkTag::End: return true;
    }
    return false;
}

}  // namespace

bool SendWalkMessage(int socketFd, const WalkMessage& m) {
    std::string out(1, static_cast<char>(m.tag));
    switch (m.tag) {
        case WalkTag::Ask: PutNumber(out, m.size); break;
        case WalkTag::Entry:
            PutNumber(out, m.size);
            PutOrigin(out, m.origin);
            PutString(out, m.message);
            break;
        case WalkTag::Problem:
            PutNumber(out, static_cast<std::uint64_t>(m.problem));
            PutOrigin(out, m.origin);
            PutString(out, m.message);
            break;
        case WalkTag::End:
            // Written as a string but read back by GetNumber with a limit of 1, so this must stay
            // a plain digit.
            PutString(out, m.opened ? "1" : "0");
            PutString(out, m.message);
            PutNumber(out, m.entries);
            PutNumber(out, m.problems);
            break;
        case WalkTag::Go:
        case WalkTag::Refuse: break;
    }
    // The receiver's buffer has exactly this size, so a longer message is refused here before any
    // of it is sent.
    if (out.size() > kMaxWalkMessage) return false;
    return SendWithDescriptors(socketFd, out, m.tag == WalkTag::Entry ? m.content.Get() : -1, -1);
}

bool ReceiveWalkMessage(int socketFd, WalkMessage& m) {
    std::vector<char> buffer(kMaxWalkMessage);
    std::string in;
    FdGuard first, second;
    if (!ReceiveWithDescriptors(socketFd, buffer, in, first, second) || in.empty() || !KnownTag(in[0])) {
        return false;
    }
    // Clears what an earlier message left in m, so fields this tag does not carry hold their
    // defaults.
    m = WalkMessage();
    m.tag = static_cast<WalkTag>(in[0]);
    std::size_t at = 1;
    bool whole = true;
    switch (m.tag) {
        case WalkTag::Ask: whole = GetNumber(in, at, m.size, UINT64_MAX); break;
        case WalkTag::Entry:
            whole = GetNumber(in, at, m.size, UINT64_MAX) && GetOrigin(in, at, m.origin) &&
                    GetString(in, at, m.message);
            m.content = std::move(first);
            break;
        case WalkTag::Problem: {
            int kind = 0;
            // The limit keeps the cast below within the known kinds. It names one enumerator as
            // the highest, so a kind added after that one would be rejected until the limit is
            // moved.
            whole = GetNumber(in, at, kind, static_cast<int>(pfshost::ContainerProblemKind::CarvedUnopened)) &&
                    GetOrigin(in, at, m.origin) && GetString(in, at, m.message);
            m.problem = static_cast<pfshost::ContainerProblemKind>(kind);
            break;
        }
        case WalkTag::End: {
            int opened = 0;
            whole = GetNumber(in, at, opened, 1) && GetString(in, at, m.message) &&
                    GetNumber(in, at, m.entries, UINT64_MAX) && GetNumber(in, at, m.problems, UINT64_MAX);
            m.opened = opened == 1;
            break;
        }
        case WalkTag::Go:
        case WalkTag::Refuse: break;
    }
    // Leftover bytes are as bad as missing ones: an Ask with anything after its number is
    // rejected. On false, m may already be partly filled and must not be used.
    return whole && at == in.size();
}

}  // namespace pfsconv
