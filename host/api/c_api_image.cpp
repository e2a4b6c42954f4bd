// The C interface's disk images and archives (pfshost.h): an image's walk
// taken an entry at a time (ImageWalk), each entry's place and kind, and
// the conversion of the current one as a file's, its outputs recording
// where it lay.
#include <deque>
#include <string>
#include <utility>

#include "host/api/c_api_calls.h"
#include "host/api/c_api_types.h"
#include "host/base/paths.h"
#include "pfshost/convert.h"

namespace {

using namespace pfshost_c;
using pfshost::ContainerProblemKind;

// The archives inside the image the entry lies in, then its path.
std::string PathOf(const pfshost::SourceOrigin& origin) {
    std::string path;
    // The separator goes in only when something is already there, so the path has no leading
    // slash.
    auto add = [&](const std::string& part) { path += (path.empty() ? "" : "/") + part; };
    // Starts at 1 because level 0 is the image itself, which Describe puts in front. Levels
    // disk.img and docs.zip with path parts a and b give "docs.zip/a/b".
    for (std::size_t i = 1; i < origin.levels.size(); ++i) add(origin.levels[i].name);
    for (const std::string& part : origin.path) add(part);
    return path;
}

// The entry's own name, as titles show it.
std::string OwnName(const pfshost::SourceOrigin& origin) {
    // Carved data has no name of its own, so its offset stands in: offset 4096 gives
    // "carved-4096".
    if (origin.carved) return "carved-" + std::to_string(origin.carvedOffset);
    return origin.path.empty() ? std::string() : origin.path.back();
}

void Describe(pfshost_image& image, const pfshost::WalkStep& step) {
    // An image has a single entry object that is refilled for each step. The pointer the caller
    // holds stays the same, but the strings read from it earlier are replaced.
    pfshost_image_entry& e = image.entry;
    // Reset first, so that no message, path or origin of the previous step remains.
    e = pfshost_image_entry{};
    // Only the address is kept, so the step must outlive the entry's time as the current one.
    // NextStep sees to that for problems by keeping them in image.problem.
    e.step = &step;
    e.path = step.origin.carved ? std::string() : PathOf(step.origin);
    // Needs e.path from the line above. In disk.img, a file a/b is named "disk.img/a/b", and a
    // carved one "disk.img at byte 4096".
    e.name = image.path + (step.origin.carved ? " at byte " + std::to_string(step.origin.carvedOffset)
                                              : "/" + e.path);
    e.origin = pfshost::OriginProvenance(step.origin);
    if (step.problem) {
        // A problem decides the status before the kind is looked at. A file of no known kind is
        // still handed out as an entry, marked as not a document.
        e.status = PFSHOST_IO_ERROR;
        e.message = step.problem->message;
    } else {
        e.status = step.kind ? PFSHOST_OK : PFSHOST_NOT_A_DOCUMENT;
    }
}

// Why an image did not open: a file that is no image or archive, or one
// that cannot be read (or a build that reads none).
int OpenStatus(const std::deque<pfshost::WalkStep>& ahead) {
    // The last problem taken is the one that decides, and with none at all the answer is an input
    // or output error.
    const bool noImage = !ahead.empty() && ahead.back().problem &&
                         ahead.back().problem->kind == ContainerProblemKind::NotAContainer;
    // A build without container support cannot judge what the file is, so there it stays an input
    // or output error.
    return noImage && pfshost::ContainersSupported() ? PFSHOST_NOT_A_DOCUMENT : PFSHOST_IO_ERROR;
}

// At most this many problems are taken ahead of the first file.
constexpr std::size_t kProblemsAhead = 256;

// The walk is taken as far as its first file or its end: an image that did
// not open says so only when the walk has ended.
void Open(pfshost_image& image, const char* path, const pfshost_options* options) {
    image.path = path;
    // Copied, so the caller may change or free the options once the image is open.
    const pfshost::WalkOptions walk = options ? options->walk : pfshost::WalkOptions{};
    image.walk = std::make_unique<pfshost::ImageWalk>(path, walk);
    while (image.ahead.size() < kProblemsAhead) {
        const pfshost::WalkStep* step = image.walk->Next();
        if (step == nullptr) break;
        if (!step->problem) {
            // Kept as a bare pointer. That works because the walk is not advanced again until
            // NextStep has handed this step out.
            image.firstFile = step;
            return;
        }
        // Problems are copied, since the walk moves on before the caller asks for them.
        image.ahead.push_back(*step);
    }
    const pfshost::WalkResult& result = image.walk->Result();
    // Fewer than kProblemsAhead means the loop left because the walk ended, so its result is
    // final. With 3 problems and nothing opened, the open has failed; with 256 the walk is still
    // under way, so the image counts as open and the rest comes through NextStep.
    if (image.ahead.size() < kProblemsAhead && !result.opened) {
        image.status = OpenStatus(image.ahead);
        image.message = result.message;
        image.ahead.clear();
        // Without a walk, pfshost_image_next answers NULL at once. An image that did open but
        // holds only problems keeps both the walk and the problems.
        image.walk.reset();
    }
}

// The next step: the problems open took ahead, the first file, then the
// walk's own.
const pfshost::WalkStep* NextStep(pfshost_image& image) {
    if (!image.ahead.empty()) {
        // Moved out of the queue before pop_front destroys its slot, because the entry will point
        // at this step until the next one is taken.
        image.problem = std::move(image.ahead.front());
        image.ahead.pop_front();
        return &image.problem;
    }
    // Handed out once: the exchange clears the pointer, so the following call goes on to the walk.
    // This must come before walk->Next, which moves past that step.
    if (image.firstFile != nullptr) return std::exchange(image.firstFile, nullptr);
    return image.walk->Next();
}

// Whether entry is image's current one, which can be converted.
bool Current(const pfshost_image* image, const pfshost_image_entry* entry) {
    // Compares addresses, so NULL or an entry of another image is refused. The current flag
    // refuses an entry once the walk has ended or failed, and the content test refuses steps that
    // have nothing to read.
    return image && entry == &image->entry && image->current && entry->step && entry->step->content;
}

constexpr const char* kNoImage = "no image given (NULL); open one with pfshost_image_open";
constexpr const char* kNotCurrent =
    "the entry is not the image's current one (the walk has gone past it) or is a part of the image that "
    "could not be walked; convert each entry before asking for the next";

int ConvertEntry(pfshost_image* image, const pfshost_image_entry* entry, const pfshost_options* options,
                 pfshost_write_fn write, void* context, pfshost_result** out) {
    if (!image) return Usage(kNoImage, out);
    if (!Current(image, entry)) return Usage(kNotCurrent, out);
    return Guarded(entry->name.c_str(), out, [&](pfshost_result& r) {
        // A copy, as the origin differs for each entry while the caller may use the same options
        // for them all.
        ConvertOptions o = Chosen(options);
        o.origin = entry->step->origin;
        if (o.displayName.empty()) o.displayName = OwnName(entry->step->origin);
        ConvertInto(r, entry->name, write, context, [&](std::ostream& stream) {
            // Content, name and origin all belong to the current step, so the walk must not
            // advance before this returns, not even from within the write function.
            return pfshost::ConvertInput(*entry->step->content, entry->name, stream, o);
        });
    });
}

}  // namespace

extern "C" {

int pfshost_image_supported(void) { return pfshost::ContainersSupported() ? 1 : 0; }

int pfshost_image_open(const char* path, const pfshost_options* options, pfshost_image** out) {
    pfshost_image* image = new (std::nothrow) pfshost_image;
    if (image == nullptr) {
        // Set to NULL so that the caller can still pass it on to the other calls, which accept
        // NULL.
        if (out) *out = nullptr;
        return PFSHOST_IO_ERROR;
    }
    try {
        // Tested inside the try but ahead of Open, so the handlers below print a path that is not
        // NULL.
        if (path == nullptr) {
            image->status = PFSHOST_USAGE;
            image->message = "no path given (NULL); name the image's or archive's file";
        } else {
            Open(*image, path, options);
        }
    } catch (const std::bad_alloc&) {
        // Dropping the walk makes the image answer no entries. It is still handed out, because the
        // status and message live in it.
        image->walk.reset();
        image->status = PFSHOST_IO_ERROR;
        image->message = "opening " + pfshost::PrintableName(path) + " ran out of memory; free some memory and try again";
    } catch (const std::exception& e) {
        image->walk.reset();
        image->status = PFSHOST_IO_ERROR;
        image->message = "opening " + pfshost::PrintableName(path) + " failed: " + e.what();
    }
    // Read before the image may be freed, which happens when the caller gave no out.
    const int status = image->status;
    if (out) *out = image;
    else pfshost_image_free(image);
    return status;
}

int pfshost_image_status(const pfshost_image* image) { return image ? image->status : PFSHOST_USAGE; }
const char* pfshost_image_message(const pfshost_image* image) { return image ? image->message.c_str() : ""; }

const pfshost_image_entry* pfshost_image_next(pfshost_image* image) {
    // An image that failed to open has no walk, so iterating over it ends immediately.
    if (!image || !image->walk) return nullptr;
    try {
        // Cleared before the walk moves, so that if it ends or throws, the previous entry can no
        // longer be converted.
        image->current = false;
        const pfshost::WalkStep* step = NextStep(*image);
        if (step == nullptr) return nullptr;
        Describe(*image, *step);
        // Set only after Describe has finished, as it may throw with the entry half filled.
        image->current = true;
        return &image->entry;
    } catch (...) {
        image->current = false;
        return nullptr;   // out of memory: the walk ends here
    }
}

// The walk and the entry go with the image, so every entry pointer and string taken from it ends
// here. NULL is accepted.
void pfshost_image_free(pfshost_image* image) { delete image; }

int pfshost_image_entry_status(const pfshost_image_entry* e) { return e ? e->status : PFSHOST_USAGE; }
const char* pfshost_image_entry_message(const pfshost_image_entry* e) { return e ? e->message.c_str() : ""; }
const char* pfshost_image_entry_problem(const pfshost_image_entry* e) {
    // Empty for an entry without a problem; the message accessor carries the full text.
    return e && e->step && e->step->problem ? pfshost::ContainerProblemName(e->step->problem->kind) : "";
}
const char* pfshost_image_entry_path(const pfshost_image_entry* e) { return e ? e->path.c_str() : ""; }
int pfshost_image_entry_deleted(const pfshost_image_entry* e) { return e && e->step && e->step->origin.deleted; }
int pfshost_image_entry_name_guessed(const pfshost_image_entry* e) {
    return e && e->step && e->step->origin.nameGuessed;
}
int pfshost_image_entry_carved(const pfshost_image_entry* e) { return e && e->step && e->step->origin.carved; }
uint64_t pfshost_image_entry_carved_offset(const pfshost_image_entry* e) {
    // Carved data can also begin at byte 0, so ask pfshost_image_entry_carved to tell that from an
    // entry that was not carved.
    return e && e->step && e->step->origin.carved ? e->step->origin.carvedOffset : 0;
}
uint64_t pfshost_image_entry_size(const pfshost_image_entry* e) {
    // Answers 0 both for an empty file and for a step without content.
    return e && e->step && e->step->content ? e->step->content->Size() : 0;
}
const char* pfshost_image_entry_kind(const pfshost_image_entry* e) {
    return e && e->step && e->step->kind ? e->step->kind->kindName.c_str() : "";
}
int pfshost_image_entry_type_id(const pfshost_image_entry* e) {
    return e && e->step && e->step->kind ? e->step->kind->typeId : 0;
}

size_t pfshost_image_entry_origin_count(const pfshost_image_entry* e) { return e ? e->origin.size() : 0; }
const char* pfshost_image_entry_origin_name(const pfshost_image_entry* e, size_t index) {
    // Past the end this is NULL rather than an empty string, so a caller can loop until NULL
    // without asking for the count.
    return e && index < e->origin.size() ? e->origin[index].name.c_str() : nullptr;
}
const char* pfshost_image_entry_origin_value(const pfshost_image_entry* e, size_t index) {
    return e && index < e->origin.size() ? e->origin[index].value.c_str() : nullptr;
}
int pfshost_image_entry_origin_type(const pfshost_image_entry* e, size_t index) {
    if (!e || index >= e->origin.size()) return PFSHOST_ORIGIN_TEXT;
    switch (e->origin[index].type) {
    case pfshost::ProvenanceItem::Type::Number: return PFSHOST_ORIGIN_NUMBER;
    case pfshost::ProvenanceItem::Type::Boolean: return PFSHOST_ORIGIN_BOOLEAN;
    // Strings leave the switch and share the final return with any value outside the enumeration.
    case pfshost::ProvenanceItem::Type::String: break;
    }
    return PFSHOST_ORIGIN_TEXT;
}

int pfshost_image_convert(pfshost_image* image, const pfshost_image_entry* entry, const pfshost_options* options,
                          pfshost_result** out) {
    return ConvertEntry(image, entry, options, nullptr, nullptr, out);
}

int pfshost_image_convert_to(pfshost_image* image, const pfshost_image_entry* entry,
                             const pfshost_options* options, pfshost_write_fn write, void* context,
                             pfshost_result** out) {
    // Has its own text because it points to a different call than the shared message does. The
    // check is needed since ConvertEntry takes a NULL write to mean the result's data.
    if (!write) return Usage("no write function given (NULL); hand one, or use pfshost_image_convert", out);
    return ConvertEntry(image, entry, options, write, context, out);
}

}  // extern "C"
