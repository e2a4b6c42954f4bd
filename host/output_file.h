// An output written whole or not at all, for the conversion's output and
// the batch's report alike.  A regular file (new, or one that is replaced)
// is written to a temporary file beside it and renamed onto it only when
// complete; a device or a pipe (/dev/null, a FIFO) is written through, as
// renaming onto it would replace the device itself.  A folder, or the
// input itself, is refused.
#pragma once

#include <fstream>
#include <string>

#include "pending_outputs.h"

namespace pfshost {

class OutputFile {
public:
    // path: the output; shown: how messages name it ("out.txt", "the report
    // r.jsonl"), already in printable form.
    OutputFile(std::string path, std::string shown);
    ~OutputFile();   // an output not committed leaves nothing behind
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the output; input, when not "", names a file the output must
    // not be.  Answers false with a message naming the output, the cause
    // and what to do.
    bool Open(const std::string& input, std::string& error);
    std::ostream& Stream() { return file_; }
    // Finishes the output and puts it in place.  Answers false with a
    // message; nothing is left behind then.
    bool Commit(std::string& error);

private:
    void Discard();
    // The stream onto temp_, and its end (output_file_stream.cpp).
    bool OpenTemporary(std::string& error);
    bool CloseStream(std::string& error);

    std::string path_, shown_;
    std::string target_;   // the file replaced: a symbolic link is followed
    std::string temp_;     // "" when written through
    std::ofstream file_;
    PendingOutput pending_;
};

}  // namespace pfshost
