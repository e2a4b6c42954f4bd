// The report as the batch writes it: an output like any other, written as
// the batch goes, one record per finished input (in the inputs' order, each
// once it and every input before it is done), so that a batch that is
// stopped, even killed, leaves the record of what it did.
//
// The report goes to a regular file it creates or, with --force, replaces;
// to standard output for "-"; through a device or a FIFO named explicitly
// (/dev/null, /dev/stdout), never renamed onto one; never to a folder or
// one of the batch's inputs.
#pragma once

#include <sys/stat.h>

#include <string>

#include "report.h"

namespace pfsconv {

class ReportFile {
public:
    ReportFile() = default;
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Before any work: whether the report can be written where it is asked
    // for.  Answers false with a message naming the report, the cause and
    // what to do.
    bool Check(const std::string& path, bool force, std::string& error);
    // True when the existing file the report would replace is the file st
    // describes (an input of the batch).
    bool Replaces(const struct stat& st) const;
    // Opens (creates, or truncates what Check allowed to be replaced) and
    // writes the CSV header.
    bool Open(std::string& error);
    // Writes one record at once; a failure is kept for Close.
    void Put(const ReportRecord& record);
    // Answers false with the first failure to write.
    bool Close(std::string& error);

private:
    void Write(const std::string& line);

    std::string path_, shown_;
    bool csv_ = false;
    bool existingRegular_ = false;
    struct stat existing_ {};
    int fd_ = -1;
    bool ownsFd_ = false;
    std::string error_;
};

}  // namespace pfsconv
