// The C interface (pfshost/pfshost.h) over the C++ entry points of
// pfshost/convert.h:
// options by name, identification and conversion of bytes and files into a
// result.  Nothing thrown inside leaves these functions: each answers a
// status and a result holding pfsconv's message.
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <streambuf>

#include "host/api/c_api_calls.h"
#include "host/api/c_api_types.h"
#include "host/base/messages.h"
#include "host/base/paths.h"
#include "pfshost/piece_buffer.h"
#include "host/vocabulary/charset.h"
#include "host/convert/conversion.h"
#include "host/input/hostfile.h"
#include "pfshost/option_values.h"
#include "host/base/printable.h"

#ifndef PFSHOST_VERSION
// A build that defines PFSHOST_VERSION keeps its own text; otherwise pfshost_version answers this
// literal.
#define PFSHOST_VERSION "unknown"
#endif

// The statuses of the C interface are pfsconv's exit statuses.
static_assert(PFSHOST_OK == pfshost::kExitConverted && PFSHOST_NOT_A_DOCUMENT == pfshost::kExitNotADocument &&
              PFSHOST_USAGE == pfshost::kExitUsage && PFSHOST_IO_ERROR == pfshost::kExitInputOutput);

namespace {

using pfshost::ConvertOptions;
using pfshost::ConvertResult;
using namespace pfshost_c;

std::span<const std::uint8_t> Bytes(const void* data, size_t size) {
    // The span only views the caller's memory, so that memory has to stay in place until the
    // conversion returns. The entry points run BadBytes first, so a NULL here comes with size 0
    // and gives an empty span.
    return {static_cast<const std::uint8_t*>(data), size};
}

// Whether OpenInput opened the file; when it did not, the result gets its
// message.  The conversion then reads the file in place, a piece at a
// time, as ConvertFile does.
bool Opened(const pfshost::OpenedInput& in, pfshost_result& r) {
    if (in.source) return true;
    // No kind is passed, so the result carries just the status and the message.
    Fill(r, in.notADocument ? pfshost::Status::NotADocument : pfshost::Status::InputError, in.error, {});
    return false;
}

// The name and options a file's conversion uses, as pfsconv's.
std::string FileName(const char* path) { return pfshost::InputName(path); }
ConvertOptions FileOptions(const char* path, const pfshost_options* options) {
    // A copy, because Chosen may answer the defaults shared by all calls or the caller's own
    // options, and the display name set below belongs to this file alone.
    ConvertOptions o = Chosen(options);
    // A display name already in the options wins; otherwise the file's base name is used, without
    // its directories.
    if (o.displayName.empty()) o.displayName = pfshost::BaseName(pfshost::InputName(path));
    return o;
}

// Fills the result with the model that read(document) builds.
template <typename Read>
void ReadInto(pfshost_result& r, Read&& read) {
    // The model is built in this local document first, so a failed read leaves the result's blocks
    // empty, whatever the read had put into the document by then.
    pfshost::Document document;
    Fill(r, read(document));
    if (r.status != PFSHOST_OK) return;
    auto keep = [](std::vector<pfshost::Paragraph>& from, std::vector<pfshost_paragraph>& to) {
        to.reserve(from.size());
        // Paragraphs are moved, not copied, each into the wrapper type that C callers see as a
        // handle. Those handles are addresses inside these vectors, so the vectors must not grow
        // or shrink once the result has been handed out.
        for (auto& p : from) to.push_back(pfshost_paragraph{std::move(p)});
    };
    keep(document.body, r.blocks[PFSHOST_BODY]);
    keep(document.header, r.blocks[PFSHOST_HEADER]);
    keep(document.footer, r.blocks[PFSHOST_FOOTER]);
}

// Shared by both calls that convert bytes: a NULL write collects the output in r's data, any other
// sends it to the caller.
void ConvertBytesInto(pfshost_result& r, const void* data, size_t size, const char* name,
                      const pfshost_options* options, pfshost_write_fn write, void* context) {
    const std::string named = name ? name : kUnnamed;
    // The lambda holds references to locals, which is fine because ConvertInto runs it before
    // returning.
    ConvertInto(r, named, write, context, [&](std::ostream& out) {
        return pfshost::ConvertBytes(Bytes(data, size), named, out, Chosen(options));
    });
}

void ConvertFileInto(pfshost_result& r, const char* path, const pfshost_options* options, pfshost_write_fn write,
                     void* context) {
    // The opened source has to live until ConvertSource returns, as the conversion reads from it;
    // keep this local in the outer scope.
    const pfshost::OpenedInput in = pfshost::OpenInput(path, pfshost::Advice::Program);
    // A file that did not open ends here, before any output stream exists, so the caller's write
    // function is not called for it.
    if (!Opened(in, r)) return;
    const std::string name = FileName(path);
    const ConvertOptions o = FileOptions(path, options);
    ConvertInto(r, name, write, context, [&](std::ostream& out) {
        return pfshost::ConvertSource(*in.source, name, out, o, nullptr);
    });
}

// An image's carving: none, the space no file holds, or the whole image.
bool SetCarve(std::string_view value, pfshost::WalkOptions& walk, std::string& error) {
    using Carve = pfshost::WalkOptions::Carve;
    // Values are compared exactly, so "All" is refused. The walk options change only on a match;
    // an unknown value leaves the earlier choice standing and fills error.
    const std::pair<std::string_view, Carve> choices[] = {
        {"none", Carve::None}, {"unallocated", Carve::Unallocated}, {"all", Carve::All}};
    for (const auto& [name, carve] : choices) {
        if (value == name) {
            walk.carve = carve;
            return true;
        }
    }
    error = "carve '" + pfshost::PrintableName(value) +
            "' is none of none, unallocated and all; give unallocated to look for documents in the space no "
            "file holds, all to look through the whole image";
    return false;
}

// NULL with size 0 passes as an empty document, while NULL with size 5 is a usage error.
bool BadBytes(const void* data, size_t size) { return data == nullptr && size != 0; }
constexpr const char* kBadBytes = "no bytes given (data is NULL, size is not 0); hand the document's bytes";
constexpr const char* kNoPath = "no path given (NULL); name the document's file";
constexpr const char* kNoWrite = "no write function given (NULL); hand one, or use the call without _to";

}  // namespace

extern "C" {

const char* pfshost_version(void) { return PFSHOST_VERSION; }

const char* pfshost_format_name(const char* name) {
    // ParseFormat is not given a NULL; a missing name ends up like an unknown one and answers
    // NULL.
    const auto format = name ? pfshost::ParseFormat(name) : std::nullopt;
    return format ? pfshost::FormatName(*format).data() : nullptr;   // literals, NUL-terminated
}

const char* pfshost_format_extension(const char* name) {
    const auto format = name ? pfshost::ParseFormat(name) : std::nullopt;
    // data() drops the length, so the C caller depends on this text being NUL-terminated too.
    return format ? pfshost::FormatExtension(*format).data() : nullptr;
}

char* pfshost_printable_name(const char* name, size_t size) {
    // The size is given apart from the name, so the name needs no closing NUL. NULL with size 0
    // counts as an empty name; NULL with any other size has nothing to read.
    if (!name && size != 0) return nullptr;
    try {
        const std::string shown = pfshost::PrintableName(std::string_view(name ? name : "", size));
        // Allocated with malloc because pfshost_string_free releases it with free; the two must
        // change together. The extra byte holds the closing NUL, so a shown name of 7 bytes takes
        // 8.
        char* out = static_cast<char*>(std::malloc(shown.size() + 1));
        if (out) std::memcpy(out, shown.c_str(), shown.size() + 1);
        return out;
    } catch (...) {
        // An exception must not cross into C code, so running out of memory answers NULL, as a
        // failed malloc does.
        return nullptr;
    }
}

void pfshost_string_free(char* string) { std::free(string); }

pfshost_options* pfshost_options_new(void) {
    pfshost_options* o = new (std::nothrow) pfshost_options;
    // Makes the messages speak of options, as the defaults behind a NULL options pointer do.
    // Without it, the same failure would be worded differently depending on whether options were
    // given.
    if (o) o->convert.advice = pfshost::Advice::Program;
    return o;
}

void pfshost_options_free(pfshost_options* options) { delete options; }

void pfshost_options_set_stop(pfshost_options* options, pfshost_stop_fn stop, void* context) {
    if (!options) return;
    // Cleared first, so that passing a NULL stop takes away one set earlier.
    options->convert.stop = nullptr;
    // Only the two pointers are captured, so context must stay valid for as long as these options
    // are used in conversions. Any nonzero answer means stop.
    if (stop) options->convert.stop = [stop, context] { return stop(context) != 0; };
}

const char* pfshost_options_message(const pfshost_options* options) {
    // The text belongs to the options: the pointer holds until the next pfshost_options_set on
    // them or until they are freed.
    return options ? options->message.c_str() : "";
}

int pfshost_options_set(pfshost_options* options, const char* name, const char* value) {
    // Without options there is nowhere to keep a message, so the status is all the caller gets.
    if (!options) return PFSHOST_USAGE;
    try {
        if (!name || !value) {
            // The name is looked at first, so when both are NULL the message is about the name.
            // The second text may print the name because it is known not to be NULL there.
            options->message = !name ? "no option name given (NULL); name one of to, encoding, width, headers, commands, module, deleted and carve"
                                     : "no value given (NULL) for option " + pfshost::PrintableName(name) + "; give its value as a string";
            return PFSHOST_USAGE;
        }
        const std::string_view n = name, v = value;
        std::string error;
        ConvertOptions& o = options->convert;
        // Every branch follows one pattern: it sets ok, and stores the value only when ok is true.
        // A refused width, for instance, leaves the earlier width in force.
        bool ok = true;
        if (n == "to") {
            const auto format = pfshost::ParseFormatValue(v, error);
            if ((ok = format.has_value())) o.format = *format;
        } else if (n == "encoding") {
            pfshost::CodePage page;
            // The code page is opened just to test the name and is dropped at the end of the
            // branch; what the options keep is the name.
            if ((ok = page.Open(v, error, pfshost::Advice::Program))) o.encoding = value;
        } else if (n == "width") {
            const auto width = pfshost::ParseWidthValue(v, error);
            if ((ok = width.has_value())) o.width = *width;
        } else if (n == "headers" || n == "commands" || n == "deleted") {
            // Exactly "0" or "1" is accepted, so "true" and "01" are refused. The three switches
            // share this test, and the chain below then picks the field by name.
            ok = v == "0" || v == "1";
            if (!ok) error = std::string(n) + " '" + pfshost::PrintableName(v) + "' is neither 0 nor 1; give 1 to keep them, 0 to leave them out";
            else if (n == "headers") o.headers = v == "1";
            else if (n == "commands") o.commands = v == "1";
            else options->walk.deleted = v == "1";
        } else if (n == "carve") {
            ok = SetCarve(v, options->walk, error);
        } else if (n == "module") {
            // Only an empty path is refused here. The module is not opened by this call, so a
            // wrong path goes unnoticed at this point.
            ok = !v.empty();
            if (!ok) error = "option module needs the path of libpfsfilter.so";
            else o.modulePath = value;
        } else {
            ok = false;
            error = "unknown option '" + pfshost::PrintableName(n) +
                    "'; the options are to, encoding, width, headers, commands, module, deleted and carve";
        }
        // Success clears the message of an earlier refusal, so the text and the status describe
        // the same call.
        options->message = ok ? std::string() : error;
        return ok ? PFSHOST_OK : PFSHOST_USAGE;
    } catch (...) {
        return PFSHOST_IO_ERROR;   // out of memory; the options are as they were
    }
}

int pfshost_identify_bytes(const void* data, size_t size, const char* name, pfshost_result** out) {
    if (BadBytes(data, size)) return Usage(kBadBytes, out);
    return Guarded(name, out, [&](pfshost_result& r) {
        const auto bytes = Bytes(data, size);
        // Empty input takes the path below even if a kind came back, so that it gets the
        // conversion's message.
        if (const auto kind = pfshost::IdentifyBytes(bytes); kind && !bytes.empty()) {
            Fill(r, pfshost::Status::Converted, {}, kind);
            return;
        }
        // Not one of the kinds: the conversion ends at identification, before
        // the module is needed, with pfsconv's message for these bytes.
        std::ostream none(nullptr);
        Fill(r, pfshost::ConvertBytes(bytes, name ? name : kUnnamed, none, Chosen(nullptr)));
    });
}

int pfshost_identify_file(const char* path, pfshost_result** out) {
    if (!path) return Usage(kNoPath, out);
    return Guarded(path, out, [&](pfshost_result& r) {
        // Fill drops the message when the status is Converted, so an identified file answers its
        // kind with an empty message.
        const pfshost::IdentifyResult i = pfshost::IdentifyFile(path, pfshost::Advice::Program);
        Fill(r, i.status, i.message, i.kind);
    });
}

int pfshost_convert_bytes_to(const void* data, size_t size, const char* name, const pfshost_options* options,
                             pfshost_write_fn write, void* context, pfshost_result** out) {
    if (BadBytes(data, size)) return Usage(kBadBytes, out);
    // This check matters because ConvertInto takes a NULL write to mean "keep the output in the
    // result". Without it, a forgotten function would end in success with nothing written.
    if (!write) return Usage(kNoWrite, out);
    return Guarded(name, out, [&](pfshost_result& r) {
        ConvertBytesInto(r, data, size, name, options, write, context);
    });
}

int pfshost_convert_bytes(const void* data, size_t size, const char* name, const pfshost_options* options,
                          pfshost_result** out) {
    if (BadBytes(data, size)) return Usage(kBadBytes, out);
    return Guarded(name, out, [&](pfshost_result& r) {
        // The two NULLs are the write function and its context, which selects the result's own
        // data as the destination.
        ConvertBytesInto(r, data, size, name, options, nullptr, nullptr);
    });
}

int pfshost_convert_file_to(const char* path, const pfshost_options* options, pfshost_write_fn write,
                            void* context, pfshost_result** out) {
    if (!path) return Usage(kNoPath, out);
    if (!write) return Usage(kNoWrite, out);
    // The path doubles as the name Guarded puts into its message if something is thrown.
    return Guarded(path, out, [&](pfshost_result& r) { ConvertFileInto(r, path, options, write, context); });
}

int pfshost_convert_file(const char* path, const pfshost_options* options, pfshost_result** out) {
    if (!path) return Usage(kNoPath, out);
    return Guarded(path, out, [&](pfshost_result& r) { ConvertFileInto(r, path, options, nullptr, nullptr); });
}

int pfshost_read_bytes(const void* data, size_t size, const char* name, const pfshost_options* options,
                       pfshost_result** out) {
    if (BadBytes(data, size)) return Usage(kBadBytes, out);
    return Guarded(name, out, [&](pfshost_result& r) {
        ReadInto(r, [&](pfshost::Document& document) {
            // Goes through the same options as a conversion but needs no output stream; ReadInto
            // moves the finished model into the result.
            return pfshost::ReadDocument(Bytes(data, size), name ? name : kUnnamed,
                                         Chosen(options), document);
        });
    });
}

int pfshost_read_file(const char* path, const pfshost_options* options, pfshost_result** out) {
    if (!path) return Usage(kNoPath, out);
    return Guarded(path, out, [&](pfshost_result& r) {
        ReadInto(r, [&](pfshost::Document& document) {
            // FileOptions gives a temporary that lasts until ReadDocumentFile returns.
            return pfshost::ReadDocumentFile(path, FileOptions(path, options), document);
        });
    });
}

}  // extern "C"
