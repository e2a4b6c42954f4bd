#include "harness/host_harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <sstream>
#include <streambuf>

#include "host/convert/conversion.h"
#include "host/input/hostfile.h"
#include "pfshost/convert.h"
#include "tests/support/pipe_like.h"

namespace pfsfuzz {
namespace {

// Byte 0 of the input: bits 0-1 text width (0, 1, 20, 72), bit 2 no header
// and footer lines, bit 3 no command text, bits 4-6 the output format
// (modulo 7), bit 7 the code page.
constexpr std::array<int, 4> kWidths{0, 1, 20, 72};
constexpr std::array<const char*, 2> kCodePages{"CP437", "CP850"};

// The selecting bits give 0 to 7, so after the modulo both 0 and 7 choose Text.
constexpr std::array<pfshost::Format, 7> kFormats{
    pfshost::Format::Text, pfshost::Format::Markdown, pfshost::Format::Html, pfshost::Format::Json,
    pfshost::Format::Odt,  pfshost::Format::Fodt,     pfshost::Format::Epub};

bool ValidUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte calls for; 9 marks a byte that
        // cannot lead. For 0xE2, c >> 4 is 0xE, so n is 2 and i later moves on by 3.
        std::size_t n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
        if (n == 9 || i + n >= s.size() + (n == 0 ? 1 : 0)) {
            if (n != 0) return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n + 1;
    }
    return true;
}

// A package written into a pipe is the package written into a file.
void CheckPackageThroughAPipe(std::span<const std::uint8_t> doc, const std::string& name,
                              const pfshost::ConvertOptions& options, const std::string& seekable,
                              const std::string& where) {
    pfstest::PipeLike pipe;
    std::ostream out(&pipe);
    const pfshost::ConvertResult r = pfshost::ConvertBytes(doc, name, out, options);
    if (!r.Ok()) throw Finding("a package fails into a pipe" + where + ": " + r.message);
    if (pipe.bytes != seekable) throw Finding("a package differs between a pipe and a file" + where);
}

// The document read from a pipe, as standard input is: past its first bytes
// through the input's temporary file.  A fuzz input fits in the pipe's
// buffer, so that it is written whole before it is read.
void CheckThroughAPipeInput(std::span<const std::uint8_t> doc, const std::string& name,
                            const pfshost::ConvertOptions& options, const std::string& where) {
    int fds[2];
    if (doc.size() > 65536 || ::pipe2(fds, O_CLOEXEC) != 0) return;
    const bool written = ::write(fds[1], doc.data(), doc.size()) == static_cast<ssize_t>(doc.size());
    ::close(fds[1]);
    pfshost::StreamInput in(fds[0], true, name);
    if (!written) return;
    std::ostringstream out;
    const pfshost::ConvertResult r = pfshost::ConvertSource(in, name, out, options, nullptr);
    if (!r.Ok() && r.message.find(name) == std::string::npos) {
        throw Finding("an error from a pipe that does not name the document" + where + ": " + r.message);
    }
}

}  // namespace

void RunHostInput(const std::uint8_t* data, std::size_t size, const std::string& modulePath) {
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    const std::span<const std::uint8_t> doc =
        size > 1 ? std::span<const std::uint8_t>(data + 1, size - 1) : std::span<const std::uint8_t>();

    pfshost::ConvertOptions options;
    options.width = kWidths[choice & 0x03];
    options.headers = (choice & 0x04) == 0;
    options.commands = (choice & 0x08) == 0;
    options.encoding = kCodePages[choice >> 7];
    options.modulePath = modulePath;
    const std::string name = "fuzz-input.doc";

    {
        const pfshost::Format format = kFormats[((choice >> 4) & 0x07) % kFormats.size()];
        options.format = format;
        std::ostringstream out;
        const pfshost::ConvertResult r = pfshost::ConvertBytes(doc, name, out, options);
        const std::string where = " (" + std::string(pfshost::FormatName(format)) + ")";
        if (r.status == pfshost::Status::ModuleError) {
            throw Finding("the module could not be loaded: " + r.message);
        }
        if (!r.Ok()) {
            if (r.message.find(name) == std::string::npos) {
                throw Finding("an error that does not name the document" + where + ": " + r.message);
            }
            return;
        }
        const std::string bytes = out.str();
        // A document without text is empty as text or Markdown; every other
        // format has a frame around it.
        const bool framed = format != pfshost::Format::Text && format != pfshost::Format::Markdown;
        if (framed && bytes.empty()) throw Finding("a converted document with empty output" + where);
        const bool textual = format != pfshost::Format::Odt && format != pfshost::Format::Epub;
        if (textual && !ValidUtf8(bytes)) throw Finding("output that is not UTF-8" + where);
        if (format == pfshost::Format::Text || format == pfshost::Format::Json) {
            std::ostringstream again;
            pfshost::ConvertBytes(doc, name, again, options);
            if (again.str() != bytes) throw Finding("two conversions differ" + where);
        }
        if (!textual) CheckPackageThroughAPipe(doc, name, options, bytes, where);
        CheckThroughAPipeInput(doc, name, options, where);
    }
}

}  // namespace pfsfuzz
