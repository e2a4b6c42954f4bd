/*
 * Passes writes and flushes straight to the target's buffer, holding nothing back; without a
 * target buffer they fail.
 */
#include "host/output/forward_only_stream.h"

namespace pfshost {

// The base is built before forward_, so the buffer is attached afterwards; rdbuf also clears the
// badbit the null buffer set.
ForwardOnlyStream::ForwardOnlyStream(std::ostream& target) : std::ostream(nullptr), forward_(target.rdbuf()) {
    rdbuf(&forward_);
}

ForwardOnlyStream::Forward::int_type ForwardOnlyStream::Forward::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return target_ == nullptr ? traits_type::eof() : target_->sputc(traits_type::to_char_type(c));
}

std::streamsize ForwardOnlyStream::Forward::xsputn(const char* data, std::streamsize size) {
    return target_ == nullptr ? 0 : target_->sputn(data, size);
}

int ForwardOnlyStream::Forward::sync() { return target_ == nullptr ? -1 : target_->pubsync(); }

}  // namespace pfshost
