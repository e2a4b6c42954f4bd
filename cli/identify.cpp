// --identify: the kind, type id and MIME type of each input, of each file
// of a tree (-r DIR) or of a list (--files-from), one line (or one JSON
// record) a file.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "batch/outcome.h"
#include "identify.h"
#include "path_kind.h"
#include "pfshost/text.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include "batch/file_list.h"
#include "batch/inputs.h"
#include "batch/report.h"
#endif

namespace pfsconv {

namespace {

// The statuses: what the batch report also finds, by its names, and
// --identify's own.
constexpr std::string_view kNotADocument = OutcomeName(Outcome::NotADocument);
constexpr std::string_view kInputError = OutcomeName(Outcome::InputError);
constexpr std::string_view kDocument = "document";
constexpr std::string_view kFolder = "folder";

Finding Identify(const std::string& path) {
    Finding f;
    f.path = path;
    struct stat st {};
    if (path != "-" && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        f.status = kFolder;
        f.message = pfshost::PrintableName(path) + " is a folder; give -r to identify the files in it";
        return f;
    }
    const pfshost::IdentifyResult r = pfshost::IdentifyFile(path);
    f.kind = r.kind;
    f.message = r.message;
    if (r.kind) f.status = kDocument;
    else if (r.status == pfshost::Status::NotADocument) f.status = kNotADocument;
    else f.status = kInputError;
    return f;
}

}  // namespace

void Print(const Finding& f, bool json) {
    if (json) {
        std::cout << "{" << pfshost::JsonName("file", f.path) << ",\"status\":" << pfshost::JsonString(f.status);
        if (f.kind) {
            std::cout << ",\"kind\":" << pfshost::JsonString(f.kind->kindName) << ",\"typeId\":" << f.kind->typeId
                      << ",\"docType\":" << f.kind->docType;
            if (pfshost::IsFirstChoice(f.kind->kind)) std::cout << ",\"firstChoiceVersion\":" << f.kind->firstChoiceVersion;
            std::cout << ",\"mimeType\":" << pfshost::JsonString(f.kind->mimeType);
        } else {
            std::cout << ",\"kind\":null,\"mimeType\":null,\"error\":" << pfshost::JsonString(f.message);
        }
#ifndef _WIN32
        if (f.origin) std::cout << OriginJson(*f.origin);
#endif
        std::cout << "}\n";
        return;
    }
    std::cout << pfshost::PrintableName(f.path) << '\t' << f.status << '\t';
    if (f.kind) {
        std::cout << f.kind->mimeType << '\t' << f.kind->typeId << '\t' << f.kind->kindName;
    } else {
        std::cout << "-\t-\t-";
    }
    if (!f.place.empty()) std::cout << '\t' << pfshost::PrintableName(f.place);
    std::cout << '\n';
}

namespace {

// The exit status a finding asks for: 1 for what is no document (when
// named), 3 for what cannot be read.
int StatusOf(const Finding& f, bool named) {
    if (f.kind) return kExitConverted;
    if (f.status == kInputError || f.status == kFolder) return kExitInputOutput;
    return named ? kExitNotADocument : kExitConverted;
}

// The inputs: those named, or those found under -r DIR or listed by
// --files-from, each a finding already when the walk judged it (a link, a
// folder it could not enter).  Answers false (with the exit status) when
// the tree or the list cannot be read.
bool Inputs(const CliOptions& o, std::vector<std::pair<std::string, std::optional<Finding>>>& inputs, int& status) {
#ifdef _WIN32
    if (!o.recurseDir.empty() || !o.filesFrom.empty()) {
        std::cerr << "pfsconv: --identify with -r or --files-from is POSIX-only for now; name the files to identify\n";
        status = kExitUsage;
        return false;
    }
    for (const std::string& p : o.inputs) inputs.emplace_back(p, std::nullopt);
    return true;
#else
    InputList items;
    if (!o.recurseDir.empty()) {
        const int root = open(o.recurseDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) {
            std::cerr << "pfsconv: cannot read the directory " << pfshost::PrintableName(o.recurseDir) << ": "
                      << std::strerror(errno) << "; -r needs a directory of documents\n";
            status = kExitInputOutput;
            return false;
        }
        Walker walker;
        walker.inputs = &items;
        walker.Walk(root, o.recurseDir, 0);
        close(root);
    } else {
        for (const std::string& p : o.inputs) items.Add(p);
        if (!o.filesFrom.empty()) {
            std::string error;
            if (!ReadList(o.filesFrom, [&](std::string_view p) { items.Add(p); }, error)) {
                std::cerr << "pfsconv: " << error << "\n";
                status = kExitInputOutput;
                return false;
            }
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::optional<Finding> judged;
        if (const ReportRecord* done = items.Judged(i)) {
            judged = Finding{done->path, std::string(OutcomeName(done->outcome)), std::nullopt, done->message, std::nullopt, ""};
        }
        inputs.emplace_back(items.Path(i), std::move(judged));
    }
    return true;
#endif
}

}  // namespace

int RunIdentify(const CliOptions& o) {
    if (!o.recurseDir.empty() && IsRegularFile(o.recurseDir)) {
#ifdef _WIN32
        std::cerr << "pfsconv: " << pfshost::PrintableName(o.recurseDir) << ": " << kNoImagesMessage << "\n";
        return kExitUsage;
#else
        return IdentifyImage(o);
#endif
    }
    std::vector<std::pair<std::string, std::optional<Finding>>> inputs;
    int status = kExitConverted;
    if (!Inputs(o, inputs, status)) return status;
    // The inputs were named one by one, not found.
    const bool named = o.recurseDir.empty() && o.filesFrom.empty();
    for (auto& [path, judged] : inputs) {
        const Finding f = judged ? *judged : Identify(path);
        Print(f, o.json);
        // What is no document says so on its line; why, with -v.  What
        // cannot be read is an error and always says why.
        if (!f.kind && (o.verbose || f.status == kInputError)) std::cerr << "pfsconv: " << f.message << "\n";
        status = std::max(status, StatusOf(f, named));
    }
    return status;
}

}  // namespace pfsconv
