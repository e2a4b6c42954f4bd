// An output written whole or not at all.  A regular file (new, or one that
// is replaced) is written to a temporary file beside it and renamed onto it
// only when complete: on Linux an unnamed one (O_TMPFILE) where the file
// system allows, given a name only when complete, so that not even SIGKILL
// leaves a half-made file behind; else ".NAME.pfsconv-XXXXXX" (NAME cut
// short where the whole would pass 255 bytes), held locked while it is
// written, so that the next output to the same name removes what a killed
// pfsconv left.  A device or a pipe (/dev/null, a FIFO) is written
// through, as renaming onto it would replace the device itself.  A folder,
// or the input itself, is refused.
#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "host/output/in_place.h"
#include "host/output/pending_outputs.h"
#include "pfshost/output_files.h"

namespace pfshost {

// The named temporary files of outputs, where the file system gives no
// unnamed ones (TemporaryPrefix, LeftoverOf, RemoveLeftover), are part of
// the library's interface: pfshost/output_files.h.

class OutputFile {
public:
    // path: the output; shown: how messages name it ("out.txt", "the report
    // r.jsonl"), already in printable form.
    OutputFile(std::string path, std::string shown);
    ~OutputFile();   // an output not committed leaves nothing behind
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the output; input, when not "", names a file the output must
    // not be ("-": the file standard input reads, when it reads one).
    // Answers false with a message naming the output, the cause and what
    // to do.
    bool Open(const std::string& input, std::string& error);
    std::ostream& Stream() { return file_; }
    // Whether Stream() may be written again in place: it writes a
    // temporary file of its own, not a device or a pipe written through.
    OutputRewrite Rewrite() const;
    // Finishes the output and puts it in place.  Answers false with a
    // message; nothing is left behind then.
    bool Commit(std::string& error);

private:
    void Discard();
    // The stream onto temp_, and its end (output_file_stream.cpp).
    bool OpenTemporary(std::string& error);
    bool CloseStream(std::string& error);
    // The platform's own part of Discard (output_file.cpp).
    void CloseTemporary();
    bool NameUnnamed(std::string& error);

    std::string path_, shown_;
    std::string target_;   // the file replaced: a symbolic link is followed
    std::string temp_;     // the temporary file's name, once it has one
    int tempFd_ = -1;      // the temporary file, locked while written
    bool unnamed_ = false; // it has no name yet
    std::ofstream file_;
    PendingOutput pending_;
};

}  // namespace pfshost
