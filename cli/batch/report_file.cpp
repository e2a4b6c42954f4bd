/*
 * Writes the batch's report straight to its destination as records arrive. Check settles the path
 * and format and remembers the identity of a regular file that force lets it replace; Open
 * compares what it really opened with that identity before truncating; Put turns each record into
 * one line. The order is Check, Open, Put, Close. The first write failure stays in error_ and
 * comes out through Open or Close.
 */
#include "report_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "pfshost/text.h"
#include "system.h"

namespace pfsconv {

ReportFile::~ReportFile() {
    if (ownsFd_ && fd_ >= 0) close(fd_);
}

bool ReportFile::Check(const std::string& path, bool force, std::string& error) {
    path_ = path;
    shown_ = path == "-" ? "standard output" : pfshost::PrintableName(path);
    csv_ = IsCsvReport(path);
    if (path == "-") return true;
    struct stat st {};
    // stat follows symbolic links, so a link is judged by its target. Any failure, not just a
    // missing file, falls through to the folder test.
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = "cannot write the report " + shown_ + ": it is a directory; give a file name to --report";
            return false;
        }
        if (!S_ISREG(st.st_mode)) return true;   // a device or a FIFO: written through
        if (!force) {
            error = "the report " + shown_ + " exists and was left as it is; give --force to replace it or "
                    "choose another --report";
            return false;
        }
        // Device and inode are kept, not the name, so Replaces recognises the same file under
        // another path.
        existingRegular_ = true;
        existing_ = st;
        return true;
    }
    // Found out now, not after hours of work.
    const std::filesystem::path report(path);
    const std::string dir = report.has_parent_path() ? report.parent_path().string() : ".";
    struct stat dst {};
    if (stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode) || access(dir.c_str(), W_OK) != 0) {
        error = "cannot write the report " + shown_ + ": its folder " + pfshost::PrintableName(dir) +
                " is missing or not writable; make it or choose another --report";
        return false;
    }
    return true;
}

bool ReportFile::Replaces(const struct stat& st) const {
    return existingRegular_ && st.st_dev == existing_.st_dev && st.st_ino == existing_.st_ino;
}

bool ReportFile::Open(std::string& error) {
    if (path_ == "-") {
        fd_ = STDOUT_FILENO;
    } else {
        // A regular file that was not there is made, never one that
        // appeared meanwhile; what Check found is replaced.
        const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
        // Opened without O_CREAT or O_TRUNC: the contents must survive until fstat shows which
        // file this is.
        fd_ = open(path_.c_str(), flags);
        if (fd_ >= 0) {
            struct stat st {};
            if (fstat(fd_, &st) != 0 || (S_ISREG(st.st_mode) && !Replaces(st))) {
                close(fd_);
                fd_ = -1;
                error = "the report " + shown_ + " appeared while the batch started and was left as it is; "
                        "give --force to replace it or choose another --report";
                return false;
            }
            if (S_ISREG(st.st_mode) && ftruncate(fd_, 0) != 0) {
                error = "cannot write the report " + shown_ + ": " + Errno(errno) + "; choose another --report";
                close(fd_);
                fd_ = -1;
                return false;
            }
        } else if (errno == ENOENT) {
            // O_EXCL makes this fail if a file appeared between the two opens, instead of taking
            // it over.
            fd_ = open(path_.c_str(), flags | O_CREAT | O_EXCL, 0666);
        }
        if (fd_ < 0) {
            error = "cannot write the report " + shown_ + ": " + Errno(errno) +
                    "; choose a writable place for --report";
            return false;
        }
        ownsFd_ = true;
    }
    if (csv_) Write(CsvHeader() + "\r\n");
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    return true;
}

void ReportFile::Put(const ReportRecord& record) {
    if (fd_ < 0) return;
    Write(csv_ ? RecordCsv(record) + "\r\n" : RecordJson(record) + "\n");
}

void ReportFile::Write(const std::string& line) {
    // After one failure later lines are dropped, so no record follows a torn one.
    if (!error_.empty()) return;
    std::size_t done = 0;
    while (done < line.size()) {
        // write may take part of a line: if 60 of 100 bytes go, done becomes 60 and the next call
        // offers the last 40.
        const ssize_t put = write(fd_, line.data() + done, line.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            error_ = "cannot write the report " + shown_ + ": " + Errno(errno) +
                     "; free some space or choose another place for --report";
            return;
        }
        done += static_cast<std::size_t>(put);
    }
}

bool ReportFile::Close(std::string& error) {
    // Standard output is not owned and stays open. The close comes before the look at error_, so
    // the descriptor is released even after a failed write, whose message is then kept as the
    // first cause.
    if (ownsFd_ && fd_ >= 0 && close(fd_) != 0 && error_.empty()) {
        error_ = "cannot write the report " + shown_ + ": " + Errno(errno) + "; check the disk";
    }
    fd_ = -1;
    ownsFd_ = false;
    if (error_.empty()) return true;
    error = error_;
    return false;
}

}  // namespace pfsconv
