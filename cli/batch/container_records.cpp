/*
 * Turns what a container walk reports into display names, entry heads and report records. The
 * functions share no state: callers pass in origins, a descriptor or a wait status. The two
 * message builders return only text, which the batch hands to ProblemRecord to become a record.
 */
#include "container_records.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "pfshost/text.h"

#include "names.h"
#include "system.h"

namespace pfsconv {

std::string EntryPath(const pfshost::SourceOrigin& origin) {
    std::string shown;
    for (const pfshost::ContainerLevel& level : origin.levels) shown = JoinPath(shown, level.name);
    for (const std::string& part : origin.path) shown = JoinPath(shown, part);
    if (origin.carved && origin.path.empty()) shown += "@" + std::to_string(origin.carvedOffset);
    return shown;
}

bool ReadEntryHead(int fd, const std::string& path, const std::string& walkMessage, EntryHead& head,
                   std::string& message) {
    // Starting at -1 sends a missing copy (fd below 0) down the same failure path as a failed
    // read.
    ssize_t got = -1;
    if (fd >= 0) {
        do {
            // Reading at offset 0 leaves the descriptor's position alone; a short read is accepted
            // as the head.
            got = pread(fd, head.bytes, sizeof head.bytes, 0);
        } while (got < 0 && errno == EINTR);
    }
    if (got < 0) {
        message = "cannot read " + pfshost::PrintableName(path) + ": " +
                  (walkMessage.empty() ? "its copy could not be read: " + Errno(errno) + "; check the temporary folder"
                                       : walkMessage);
        return false;
    }
    // Zero bytes is success, so an empty entry yields size 0.
    head.size = static_cast<std::size_t>(got);
    return true;
}

ReportRecord ProblemRecord(const std::string& imagePath, Outcome outcome, const pfshost::SourceOrigin& where,
                           std::string message) {
    ReportRecord r;
    r.path = where.levels.empty() ? imagePath : EntryPath(where);
    r.outcome = outcome;
    r.message = std::move(message);
    r.origin = where;
    // The origin then names the image even when the walk gave no levels.
    if (r.origin->levels.empty()) r.origin->levels.push_back(pfshost::ContainerLevel{imagePath, "", ""});
    return r;
}

std::string EmptyContainerMessage(const std::string& imagePath) {
    return pfshost::PrintableName(imagePath) + " holds no files; check that it is the image or archive meant, or "
           "give --carve=all to look for documents in its raw sectors";
}

std::string WalkFailedMessage(const std::string& imagePath, int status, bool late, double seconds,
                              std::size_t entries) {
    const std::string shown = pfshost::PrintableName(imagePath);
    std::string what;
    // Tested first, so status is ignored for a walk stopped as late.
    if (late) {
        char limit[32];
        // %g drops trailing zeros: 90.0 gives "90 s", 2.5 gives "2.5 s".
        std::snprintf(limit, sizeof limit, "%g s", seconds);
        what = "reading " + shown + " made no progress for " + limit + " and was stopped";
    } else if (WIFSIGNALED(status)) {
        const char* name = strsignal(WTERMSIG(status));
        what = "reading " + shown + " crashed (" + (name != nullptr ? name : "signal") + ")";
    } else {
        what = "reading " + shown + " ended without saying it was done";
    }
    // The batch passes its running record number, so earlier problem records count as entries too.
    return what + " after " + std::to_string(entries) + (entries == 1 ? " entry" : " entries") +
           ", which stand; the image is probably damaged: image the medium again, or try --carve=all to look "
           "for documents in its raw sectors" + (late ? ", or give a larger --timeout" : "");
}

}  // namespace pfsconv
