// The parts of OutputFile that every platform shares: the stream onto the
// temporary file, its end, whether it may be written in place, and the
// removal of an output not committed.
#include <cerrno>

#include "host/platform/file_system.h"
#include "host/base/messages.h"
#include "host/output/output_file.h"
#include "host/base/printable.h"

namespace pfshost {

OutputFile::OutputFile(std::string path, std::string shown)
    : path_(std::move(path)), shown_(std::move(shown)), target_(path_) {}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
    if (file_.is_open()) file_.close();
    if (!temp_.empty()) fs::Remove(temp_);
    temp_.clear();
    CloseTemporary();
    pending_.Release();
}

OutputRewrite OutputFile::Rewrite() const {
    return unnamed_ || !temp_.empty() ? OutputRewrite::InPlace : OutputRewrite::None;
}

bool OutputFile::OpenTemporary(std::string& error) {
    file_.open(fs::StreamPath(temp_), std::ios::binary | std::ios::trunc);
    if (!file_) {
        const std::string shownTemp = PrintableName(temp_);
        Discard();
        error = "cannot write " + shown_ + ": the temporary file " + shownTemp + " cannot be opened; choose another output";
        return false;
    }
    return true;
}

bool OutputFile::CloseStream(std::string& error) {
    file_.close();
    if (!file_) {
        const int e = errno;
        Discard();
        error = "writing " + shown_ + " failed" + WriteFailureRemedy(e);
        return false;
    }
    return true;
}

}  // namespace pfshost
