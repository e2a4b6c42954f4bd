// An output stream written in order and never sought in, over another
// stream: what standard output is to a conversion.  Standard output may be
// a pipe, a terminal, or a file opened for appending (>>), where a seek
// back would be undone by the next write; through this stream every
// output that needs to seek (a zip package) takes the way it takes to a
// pipe, whatever standard output is.
#pragma once

#include <ostream>
#include <streambuf>

namespace pfshost {

class ForwardOnlyStream final : public std::ostream {
public:
    explicit ForwardOnlyStream(std::ostream& target);

private:
    // Hands every byte on at once; answers no position (the default
    // seekoff and seekpos of std::streambuf), so tellp() is -1.
    class Forward final : public std::streambuf {
    public:
        explicit Forward(std::streambuf* target) : target_(target) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* data, std::streamsize size) override;
        int sync() override;

    private:
        std::streambuf* target_;
    };

    Forward forward_;
};

}  // namespace pfshost
