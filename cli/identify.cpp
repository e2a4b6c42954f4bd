// --identify: the kind, type id and MIME type of each input, of each file
// of a tree (-r DIR) or of a list (--files-from), one line (or one JSON
// record) a file.
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "batch.h"
#include "batch/inputs.h"
#include "batch/report.h"
#include "host/json_string.h"
#include "host/printable.h"

namespace pfsconv {

namespace {

// What one input turned out to be.
struct Finding {
    std::string path;
    std::string status;   // "document", "not-a-document", "folder", "not-a-file", "input-error"
    std::optional<pfshost::Identification> kind;
    std::string message;  // why, for everything but a document
};

Finding Identify(const std::string& path) {
    Finding f;
    f.path = path;
    struct stat st {};
    if (path != "-" && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        f.status = "folder";
        f.message = pfshost::PrintableName(path) + " is a folder; give -r to identify the files in it";
        return f;
    }
    const pfshost::IdentifyResult r = pfshost::IdentifyFile(path);
    f.kind = r.kind;
    f.message = r.message;
    if (r.kind) f.status = "document";
    else if (r.status == pfshost::Status::NotADocument) f.status = std::string(OutcomeName(Outcome::NotADocument));
    else f.status = std::string(OutcomeName(Outcome::InputError));
    return f;
}

// Plain: tab-separated name (printable form), status, MIME type, type id
// and kind, "-" standing for a field that does not apply.  JSON: the name
// exactly and the same fields.
void Print(const Finding& f, bool json) {
    if (json) {
        std::cout << "{\"file\":" << pfshost::JsonString(f.path) << ",\"status\":" << pfshost::JsonString(f.status);
        if (f.kind) {
            std::cout << ",\"kind\":" << pfshost::JsonString(f.kind->kindName) << ",\"typeId\":" << f.kind->typeId
                      << ",\"docType\":" << f.kind->docType;
            if (pfshost::IsFirstChoice(f.kind->kind)) std::cout << ",\"firstChoiceVersion\":" << f.kind->firstChoiceVersion;
            std::cout << ",\"mimeType\":" << pfshost::JsonString(f.kind->mimeType);
        } else {
            std::cout << ",\"kind\":null,\"mimeType\":null,\"error\":" << pfshost::JsonString(f.message);
        }
        std::cout << "}\n";
        return;
    }
    std::cout << pfshost::PrintableName(f.path) << '\t' << f.status << '\t';
    if (f.kind) {
        std::cout << f.kind->mimeType << '\t' << f.kind->typeId << '\t' << f.kind->kindName << '\n';
    } else {
        std::cout << "-\t-\t-\n";
    }
}

// The exit status a finding asks for: 1 for what is no document (when
// named), 3 for what cannot be read.
int StatusOf(const Finding& f, bool named) {
    if (f.kind) return kExitConverted;
    if (f.status == OutcomeName(Outcome::InputError) || f.status == "folder") return kExitInputOutput;
    return named ? kExitNotADocument : kExitConverted;
}

}  // namespace

int RunIdentify(const CliOptions& o) {
    std::vector<Item> items;
    bool named = true;   // the inputs were named one by one, not found
    if (!o.recurseDir.empty()) {
        named = false;
        const int root = open(o.recurseDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) {
            std::cerr << "pfsconv: cannot read the directory " << pfshost::PrintableName(o.recurseDir) << ": "
                      << std::strerror(errno) << "; -r needs a directory of documents\n";
            return kExitInputOutput;
        }
        Walker walker;
        walker.items = &items;
        std::vector<std::string> mirror;
        walker.Walk(root, o.recurseDir, mirror, 0);
        close(root);
    } else {
        std::vector<std::string> paths = o.inputs;
        if (!o.filesFrom.empty()) {
            named = false;
            std::string error;
            if (!ReadList(o.filesFrom, paths, error)) {
                std::cerr << "pfsconv: " << error << "\n";
                return kExitInputOutput;
            }
        }
        for (const std::string& p : paths) items.push_back({p, {}, std::nullopt});
    }

    int status = kExitConverted;
    for (const Item& item : items) {
        Finding f;
        if (item.done) {
            f.path = item.path;
            f.status = std::string(OutcomeName(item.done->outcome));
            f.message = item.done->message;
        } else {
            f = Identify(item.path);
        }
        Print(f, o.json);
        // What is no document says so on its line; why, with -v.  What
        // cannot be read is an error and always says why.
        if (!f.kind && (o.verbose || f.status == OutcomeName(Outcome::InputError))) {
            std::cerr << "pfsconv: " << f.message << "\n";
        }
        status = std::max(status, StatusOf(f, named));
    }
    return status;
}

}  // namespace pfsconv
