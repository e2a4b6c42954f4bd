// An input a worker opens, converts and puts in place by itself, handed
// to it as no more than its index in the batch's list: the batch has
// already made the decisions that must be made in order (this input's
// output name is one that no other input of the batch could take), and
// the worker follows the batch's own rules for the rest: never through a
// link, never over a file that is there (nor over its own input), the
// output whole or not at all, and the same records and messages.  The
// batch hands over only names that no file had when it listed their
// folder.
#pragma once

#include <cstddef>
#include <string>

#include "convert_one.h"
#include "findings.h"
#include "inputs.h"
#include "pfshost/convert.h"
#include "protocol.h"
#include "report.h"
#include "system.h"

namespace pfsconv {

// What the worker needs to find each input and its output's place.
struct OwnJobSetting {
    const BatchInputs* inputs = nullptr;
    pfshost::Format format = pfshost::Format::Text;
    std::string outputDir;       // as messages show it
    int outputRoot = -1;         // the output directory, open
    double timeoutSeconds = 0;
};

// The record of the input path that a worker opened itself, from its
// answer (or from what it said before hashing it, SendSettled).
ReportRecord OwnRecord(const std::string& path, const WorkerAnswer& answer);

class OwnJobs {
public:
    explicit OwnJobs(const OwnJobSetting& setting) : setting_(setting) {}

    // Opens, converts and places the input index, noting in findings what
    // it finds as it goes; answers what became of it (outcome set).  An
    // input it does not convert has its record sent on socketFd first
    // (SendSettled), then is hashed; the answer is then the digest's.
    WorkerAnswer Run(std::size_t index, const pfshost::ConvertOptions& options, int socketFd,
                     JobFindings& findings, AnswerReserve& reserve, bool& exhausted);

private:
    // The output folder below the output directory, made where missing;
    // the last one is kept open, since a tree's inputs come folder by folder.
    int Folder(const std::vector<std::string>& dirs, std::string& error);

    const OwnJobSetting& setting_;
    std::vector<std::string> folderDirs_;
    FdGuard folder_;
};

}  // namespace pfsconv
