// An output that takes bytes in order and refuses every seek, as a pipe
// does: what a writer sends to standard output when it is no file.
#pragma once

#include <ios>
#include <streambuf>
#include <string>

namespace pfstest {

class PipeLike final : public std::streambuf {
public:
    std::string bytes;

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) bytes += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        bytes.append(s, static_cast<std::size_t>(n));
        return n;
    }
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return pos_type(-1); }
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(-1); }
};

}  // namespace pfstest
