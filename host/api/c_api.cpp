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
#define PFSHOST_VERSION "unknown"
#endif

// The statuses of the C interface are pfsconv's exit statuses.
static_assert(PFSHOST_OK == pfshost::kExitConverted && PFSHOST_NOT_A_DOCUMENT == pfshost::kExitNotADocument &&
              PFSHOST_USAGE == pfshost::kExitUsage && PFSHOST_IO_ERROR == pfshost::kExitInputOutput);

namespace {

using pfshost::ConvertOptions;
using pfshost::ConvertResult;

constexpr const char* kUnnamed = "the document";

// Options for a program: the messages advise it in the interface's terms
// (the module option, not --module).
ConvertOptions ProgramOptions() {
    ConvertOptions o;
    o.advice = pfshost::Advice::Program;
    return o;
}

// The options a call was given, or the defaults for NULL.
const ConvertOptions& Chosen(const pfshost_options* options) {
    static const ConvertOptions defaults = ProgramOptions();
    return options ? options->convert : defaults;
}

// The converted bytes, appended to the result's data.
class StringBuffer final : public std::streambuf {
public:
    explicit StringBuffer(std::string& out) : out_(out) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        out_.append(s, static_cast<size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) out_.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

private:
    std::string& out_;
};

// The converted bytes, handed to the caller's write function in pieces.
class CallbackBuffer final : public pfshost::PieceBuffer {
public:
    CallbackBuffer(pfshost_write_fn write, void* context) : write_(write), context_(context) {}
    bool Refused() const { return refused_; }

protected:
    bool Pass(const char* data, size_t size) override {
        if (refused_) return false;
        if (size > 0 && write_(context_, data, size) != 0) refused_ = true;
        return !refused_;
    }

private:
    pfshost_write_fn write_;
    void* context_;
    bool refused_ = false;
};

pfshost_result* NewResult() { return new (std::nothrow) pfshost_result; }

// Answers status, handing result to the caller (or freeing it).
int Hand(pfshost_result* r, pfshost_result** out) {
    const int status = r ? r->status : PFSHOST_IO_ERROR;
    if (out) *out = r;
    else delete r;
    return status;
}

int Usage(const std::string& message, pfshost_result** out) {
    pfshost_result* r = NewResult();
    if (r) {
        r->status = PFSHOST_USAGE;
        r->message = message;
    }
    return Hand(r, out);
}

void Fill(pfshost_result& r, pfshost::Status status, const std::string& message,
          const std::optional<pfshost::Identification>& kind) {
    r.status = pfshost::ExitStatus(status);
    r.message = status == pfshost::Status::Converted ? std::string() : message;
    if (kind) {
        r.kind = kind->kindName;
        r.typeId = kind->typeId;
    }
}

void Fill(pfshost_result& r, const ConvertResult& c) {
    Fill(r, c.status, c.message, c.kind);
    r.warnings = c.warnings;
    if (c.Ok()) r.lost = c.lost;
}

// Runs work(result), which fills the result; whatever it throws becomes
// an input or output error naming the document.
template <typename Work>
int Guarded(const char* name, pfshost_result** out, Work&& work) {
    pfshost_result* r = NewResult();
    if (!r) return Hand(nullptr, out);
    const std::string named = pfshost::PrintableName(name ? name : kUnnamed);
    try {
        work(*r);
    } catch (const std::bad_alloc&) {
        *r = pfshost_result{};
        r->status = PFSHOST_IO_ERROR;
        r->message = "converting " + named + " ran out of memory; nothing was written";
    } catch (const std::exception& e) {
        *r = pfshost_result{};
        r->status = PFSHOST_IO_ERROR;
        r->message = "converting " + named + " failed: " + e.what();
    } catch (...) {
        *r = pfshost_result{};
        r->status = PFSHOST_IO_ERROR;
        r->message = "converting " + named + " failed for an unknown reason";
    }
    return Hand(r, out);
}

std::span<const std::uint8_t> Bytes(const void* data, size_t size) {
    return {static_cast<const std::uint8_t*>(data), size};
}

// Whether OpenInput opened the file; when it did not, the result gets its
// message.  The conversion then reads the file in place, a piece at a
// time, as ConvertFile does.
bool Opened(const pfshost::OpenedInput& in, pfshost_result& r) {
    if (in.source) return true;
    Fill(r, in.notADocument ? pfshost::Status::NotADocument : pfshost::Status::InputError, in.error, {});
    return false;
}

// The name and options a file's conversion uses, as pfsconv's.
std::string FileName(const char* path) { return pfshost::InputName(path); }
ConvertOptions FileOptions(const char* path, const pfshost_options* options) {
    ConvertOptions o = Chosen(options);
    if (o.displayName.empty()) o.displayName = pfshost::BaseName(pfshost::InputName(path));
    return o;
}

// Runs convert(out), which converts into out, into the result's data or
// the caller's write function.
template <typename Convert>
void ConvertInto(pfshost_result& r, const std::string& name, pfshost_write_fn write, void* context,
                 Convert&& convert) {
    if (!write) {
        StringBuffer buffer(r.data);
        std::ostream out(&buffer);
        Fill(r, convert(out));
        if (r.status != PFSHOST_OK) r.data.clear();
        return;
    }
    CallbackBuffer buffer(write, context);
    std::ostream out(&buffer);
    Fill(r, convert(out));
    if (buffer.Refused()) {
        r.status = PFSHOST_IO_ERROR;
        r.message = "the output of " + pfshost::PrintableName(name) +
                    " was refused by the write function, so the conversion stopped; what it received is "
                    "incomplete";
        r.lost.clear();
    }
}

// Fills the result with the model that read(document) builds.
template <typename Read>
void ReadInto(pfshost_result& r, Read&& read) {
    pfshost::Document document;
    Fill(r, read(document));
    if (r.status != PFSHOST_OK) return;
    auto keep = [](std::vector<pfshost::Paragraph>& from, std::vector<pfshost_paragraph>& to) {
        to.reserve(from.size());
        for (auto& p : from) to.push_back(pfshost_paragraph{std::move(p)});
    };
    keep(document.body, r.blocks[PFSHOST_BODY]);
    keep(document.header, r.blocks[PFSHOST_HEADER]);
    keep(document.footer, r.blocks[PFSHOST_FOOTER]);
}

void ConvertBytesInto(pfshost_result& r, const void* data, size_t size, const char* name,
                      const pfshost_options* options, pfshost_write_fn write, void* context) {
    const std::string named = name ? name : kUnnamed;
    ConvertInto(r, named, write, context, [&](std::ostream& out) {
        return pfshost::ConvertBytes(Bytes(data, size), named, out, Chosen(options));
    });
}

void ConvertFileInto(pfshost_result& r, const char* path, const pfshost_options* options, pfshost_write_fn write,
                     void* context) {
    const pfshost::OpenedInput in = pfshost::OpenInput(path, pfshost::Advice::Program);
    if (!Opened(in, r)) return;
    const std::string name = FileName(path);
    const ConvertOptions o = FileOptions(path, options);
    ConvertInto(r, name, write, context, [&](std::ostream& out) {
        return pfshost::ConvertSource(*in.source, name, out, o, nullptr);
    });
}

bool BadBytes(const void* data, size_t size) { return data == nullptr && size != 0; }
constexpr const char* kBadBytes = "no bytes given (data is NULL, size is not 0); hand the document's bytes";
constexpr const char* kNoPath = "no path given (NULL); name the document's file";
constexpr const char* kNoWrite = "no write function given (NULL); hand one, or use the call without _to";

}  // namespace

extern "C" {

const char* pfshost_version(void) { return PFSHOST_VERSION; }

const char* pfshost_format_name(const char* name) {
    const auto format = name ? pfshost::ParseFormat(name) : std::nullopt;
    return format ? pfshost::FormatName(*format).data() : nullptr;   // literals, NUL-terminated
}

const char* pfshost_format_extension(const char* name) {
    const auto format = name ? pfshost::ParseFormat(name) : std::nullopt;
    return format ? pfshost::FormatExtension(*format).data() : nullptr;
}

char* pfshost_printable_name(const char* name, size_t size) {
    if (!name && size != 0) return nullptr;
    try {
        const std::string shown = pfshost::PrintableName(std::string_view(name ? name : "", size));
        char* out = static_cast<char*>(std::malloc(shown.size() + 1));
        if (out) std::memcpy(out, shown.c_str(), shown.size() + 1);
        return out;
    } catch (...) {
        return nullptr;
    }
}

void pfshost_string_free(char* string) { std::free(string); }

pfshost_options* pfshost_options_new(void) {
    pfshost_options* o = new (std::nothrow) pfshost_options;
    if (o) o->convert.advice = pfshost::Advice::Program;
    return o;
}

void pfshost_options_free(pfshost_options* options) { delete options; }

void pfshost_options_set_stop(pfshost_options* options, pfshost_stop_fn stop, void* context) {
    if (!options) return;
    options->convert.stop = nullptr;
    if (stop) options->convert.stop = [stop, context] { return stop(context) != 0; };
}

const char* pfshost_options_message(const pfshost_options* options) {
    return options ? options->message.c_str() : "";
}

int pfshost_options_set(pfshost_options* options, const char* name, const char* value) {
    if (!options) return PFSHOST_USAGE;
    try {
        if (!name || !value) {
            options->message = !name ? "no option name given (NULL); name one of to, encoding, width, headers, commands and module"
                                     : "no value given (NULL) for option " + pfshost::PrintableName(name) + "; give its value as a string";
            return PFSHOST_USAGE;
        }
        const std::string_view n = name, v = value;
        std::string error;
        ConvertOptions& o = options->convert;
        bool ok = true;
        if (n == "to") {
            const auto format = pfshost::ParseFormatValue(v, error);
            if ((ok = format.has_value())) o.format = *format;
        } else if (n == "encoding") {
            pfshost::CodePage page;
            if ((ok = page.Open(v, error, pfshost::Advice::Program))) o.encoding = value;
        } else if (n == "width") {
            const auto width = pfshost::ParseWidthValue(v, error);
            if ((ok = width.has_value())) o.width = *width;
        } else if (n == "headers" || n == "commands") {
            ok = v == "0" || v == "1";
            if (!ok) error = std::string(n) + " '" + pfshost::PrintableName(v) + "' is neither 0 nor 1; give 1 to keep them, 0 to leave them out";
            else if (n == "headers") o.headers = v == "1";
            else o.commands = v == "1";
        } else if (n == "module") {
            ok = !v.empty();
            if (!ok) error = "option module needs the path of libpfsfilter.so";
            else o.modulePath = value;
        } else {
            ok = false;
            error = "unknown option '" + pfshost::PrintableName(n) +
                    "'; the options are to, encoding, width, headers, commands and module";
        }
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
        const pfshost::IdentifyResult i = pfshost::IdentifyFile(path, pfshost::Advice::Program);
        Fill(r, i.status, i.message, i.kind);
    });
}

int pfshost_convert_bytes_to(const void* data, size_t size, const char* name, const pfshost_options* options,
                             pfshost_write_fn write, void* context, pfshost_result** out) {
    if (BadBytes(data, size)) return Usage(kBadBytes, out);
    if (!write) return Usage(kNoWrite, out);
    return Guarded(name, out, [&](pfshost_result& r) {
        ConvertBytesInto(r, data, size, name, options, write, context);
    });
}

int pfshost_convert_bytes(const void* data, size_t size, const char* name, const pfshost_options* options,
                          pfshost_result** out) {
    if (BadBytes(data, size)) return Usage(kBadBytes, out);
    return Guarded(name, out, [&](pfshost_result& r) {
        ConvertBytesInto(r, data, size, name, options, nullptr, nullptr);
    });
}

int pfshost_convert_file_to(const char* path, const pfshost_options* options, pfshost_write_fn write,
                            void* context, pfshost_result** out) {
    if (!path) return Usage(kNoPath, out);
    if (!write) return Usage(kNoWrite, out);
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
            return pfshost::ReadDocument(Bytes(data, size), name ? name : kUnnamed,
                                         Chosen(options), document);
        });
    });
}

int pfshost_read_file(const char* path, const pfshost_options* options, pfshost_result** out) {
    if (!path) return Usage(kNoPath, out);
    return Guarded(path, out, [&](pfshost_result& r) {
        ReadInto(r, [&](pfshost::Document& document) {
            return pfshost::ReadDocumentFile(path, FileOptions(path, options), document);
        });
    });
}

}  // extern "C"
