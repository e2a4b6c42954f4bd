// What removes the folder of a LibreOffice that pfsconv started for one
// document, and stops that LibreOffice, however pfsconv ends: a small shell
// process in a process group of its own (so that Ctrl-C at the terminal
// does not end it first) that waits on a connection from pfsconv.  When
// the document is done pfsconv tells it so and it ends; when pfsconv is
// gone before that (a signal, even SIGKILL, which nothing can catch) the
// connection closes, and it kills LibreOffice's process group, if one is
// running, and removes the folder.
#pragma once

#include <sys/types.h>

#include <string>

namespace pfshost {

class OfficeWatchdog {
public:
    // Watches folder; does nothing more when the watchdog cannot start (the
    // conversion goes on, and a later run removes the folder if need be).
    explicit OfficeWatchdog(const std::string& folder);
    // Tells the watchdog that all went as it should, and waits for it.
    ~OfficeWatchdog();
    OfficeWatchdog(const OfficeWatchdog&) = delete;
    OfficeWatchdog& operator=(const OfficeWatchdog&) = delete;

    // LibreOffice runs in the process group group: the watchdog, and
    // StopOffice (pfshost/office.h), kill it if need be.
    void Watch(pid_t group);
    // LibreOffice's processes are gone.
    void Unwatch();

private:
    void Tell(const std::string& line);

    pid_t pid_ = -1;
    int fd_ = -1;   // our end of the connection: a socket, so that telling a
                    // watchdog already gone raises no SIGPIPE
};

}  // namespace pfshost
