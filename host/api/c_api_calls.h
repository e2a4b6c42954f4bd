// What the C interface's calls share (c_api.cpp, c_api_image.cpp): the
// options a call was given, results handed over, the guard that turns
// whatever is thrown into a result, and the conversion into a result's
// data or the caller's write function.
#pragma once

#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "host/api/c_api_types.h"
#include "host/base/printable.h"
#include "pfshost/piece_buffer.h"

namespace pfshost_c {

using pfshost::ConvertOptions;
using pfshost::ConvertResult;

inline constexpr const char* kUnnamed = "the document";

// Options for a program: the messages advise it in the interface's terms
// (the module option, not --module).
inline ConvertOptions ProgramOptions() {
    ConvertOptions o;
    o.advice = pfshost::Advice::Program;
    return o;
}

// The options a call was given, or the defaults for NULL.
inline const ConvertOptions& Chosen(const pfshost_options* options) {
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

inline pfshost_result* NewResult() { return new (std::nothrow) pfshost_result; }

// Answers status, handing result to the caller (or freeing it).
inline int Hand(pfshost_result* r, pfshost_result** out) {
    const int status = r ? r->status : PFSHOST_IO_ERROR;
    if (out) *out = r;
    else delete r;
    return status;
}

inline int Usage(const std::string& message, pfshost_result** out) {
    pfshost_result* r = NewResult();
    if (r) {
        r->status = PFSHOST_USAGE;
        r->message = message;
    }
    return Hand(r, out);
}

inline void Fill(pfshost_result& r, pfshost::Status status, const std::string& message,
          const std::optional<pfshost::Identification>& kind) {
    r.status = pfshost::ExitStatus(status);
    r.message = status == pfshost::Status::Converted ? std::string() : message;
    if (kind) {
        r.kind = kind->kindName;
        r.typeId = kind->typeId;
    }
}

inline void Fill(pfshost_result& r, const ConvertResult& c) {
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

}  // namespace pfshost_c
