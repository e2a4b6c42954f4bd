// --identify -r IMAGE: each entry of a disk image or archive, identified
// from the head its walk copies (walked in a process of its own, as the
// batch walks it), with its place in the image; each part that could not
// be walked a line of its own status.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "batch.h"
#include "container_records.h"
#include "identify.h"
#include "names.h"
#include "pfshost/containers.h"
#include "pfshost/convert.h"
#include "pfshost/messages.h"
#include "pfshost/text.h"
#include "walk_client.h"

namespace pfsconv {

namespace {

// The finding of an entry, from the head its copy holds.
Finding EntryFinding(WalkMessage& m) {
    Finding f;
    f.path = EntryPath(m.origin);
    std::string place;
    for (const std::string& part : pfshost::TreeOf(m.origin)) place = JoinPath(place, part);
    // An origin with no tree parts has no place to show, which is written as a dash.
    f.place = place.empty() ? "-" : place;
    // Moved only here, since the path and the place above are both made from it.
    f.origin = std::move(m.origin);
    EntryHead head;
    if (!ReadEntryHead(m.content.Get(), f.path, m.message, head, f.message)) {
        f.status = OutcomeName(Outcome::InputError);
        return f;
    }
    const std::span<const std::uint8_t> bytes = head.Bytes();
    f.kind = pfshost::IdentifyBytes(bytes);
    if (f.kind) {
        f.status = "document";
    } else {
        f.status = OutcomeName(Outcome::NotADocument);
        // An empty head gets a message of its own, as there are no bytes to describe.
        f.message = bytes.empty() ? pfshost::EmptyMessage(f.path) : pfshost::UnidentifiedMessage(f.path, bytes);
    }
    return f;
}

Finding ProblemFinding(const std::string& image, Outcome outcome, const pfshost::SourceOrigin& where,
                       std::string message) {
    // Path, message and origin are taken back from the record rather than from the arguments, so
    // what is shown is what ProblemRecord made of them.
    const ReportRecord r = ProblemRecord(image, outcome, where, std::move(message));
    Finding f;
    f.path = r.path;
    f.status = OutcomeName(outcome);
    f.message = r.message;
    f.origin = r.origin;
    return f;
}

}  // namespace

// Starts the walk, then loops: give leave for the next head when asked, wait for a message, show
// it. The loop ends at the walk's End message, or when the walk is late or can no longer be read.
// The exit status starts as success and is only ever changed by show.
int IdentifyImage(const CliOptions& o) {
    const std::string& image = o.recurseDir;
    if (!pfshost::ContainersSupported()) {
        std::cerr << "pfsconv: " << pfshost::PrintableName(image) << ": " << kNoImagesMessage << "\n";
        return kExitUsage;
    }
    sigset_t mask;
    // With no new set given, this changes nothing and only reads the current mask, which Start is
    // handed.
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    WalkClient walk;
    if (!walk.Start(image, o.Walk(), WalkCopy::Head, mask)) {
        std::cerr << "pfsconv: cannot start the walk of " << pfshost::PrintableName(image) << ": " << Errno(errno)
                  << "; free some memory\n";
        return kExitInputOutput;
    }
    int status = kExitConverted;
    std::size_t entries = 0, problems = 0;
    auto show = [&](const Finding& f) {
        Print(f, o.json);
        // Both are ordinary results: they leave the exit status alone, and the reason an entry is
        // no document is told only when verbose.
        if (f.status == "document" || f.status == OutcomeName(Outcome::NotADocument)) {
            if (o.verbose && !f.kind) std::cerr << "pfsconv: " << f.message << "\n";
            return;
        }
        ++problems;
        std::cerr << "pfsconv: " << f.message << "\n";
        // A carved entry left unopened counts as a problem and is told, but does not make the run
        // fail.
        if (f.status != OutcomeName(Outcome::CarvedUnopened)) status = kExitInputOutput;
    };
    for (bool ended = false; !ended;) {
        // One head at a time: each is shown before the next is asked for.
        if (walk.Asking() && walk.Answer(true)) continue;
        pollfd p{walk.Socket(), POLLIN, 0};
        // Still asking here means that the answer could not be given. Polling is then skipped, and
        // -1, being neither a timeout nor late, leads straight to Read.
        const int ready = walk.Asking() ? -1 : poll(&p, 1, 1000);
        // Lateness is looked at only after a second in which nothing came, so a message already
        // waiting is read first.
        const bool late = ready == 0 && walk.Late(kWalkPatience * o.timeoutSeconds);
        if (ready == 0 && !late) continue;
        WalkMessage m;
        if (late || !walk.Read(m)) {
            // Stopped before the message is made, because the message tells how the walk ended.
            const int died = walk.Stop();
            show(ProblemFinding(image, Outcome::WalkFailed, {},
                                WalkFailedMessage(image, died, late, kWalkPatience * o.timeoutSeconds, entries)));
            break;
        }
        if (m.tag == WalkTag::Entry) {
            ++entries;
            show(EntryFinding(m));
        } else if (m.tag == WalkTag::Problem) {
            show(ProblemFinding(image, ProblemOutcome(m.problem), m.origin, std::move(m.message)));
        } else if (m.tag == WalkTag::End) {
            ended = true;
            // When a problem was already shown, it explains the unopened image, and no second line
            // is added.
            if (!m.opened && problems == 0) {
                show(ProblemFinding(image, Outcome::NotAnImage, {}, std::move(m.message)));
            } else if (entries == 0 && problems == 0) {
                // Reached only when nothing at all was shown, so that an image without entries
                // does not end in silence.
                show(ProblemFinding(image, Outcome::ImageEmpty, {}, EmptyContainerMessage(image)));
            }
            walk.Finish();
        }
    }
    return status;
}

}  // namespace pfsconv
