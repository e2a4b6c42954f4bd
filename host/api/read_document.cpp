// The entry points over bytes in memory and the model: ConvertBytes, and
// ReadDocument / ReadDocumentFile, which hand the paragraphs to the model
// instead of a writer.
#include <sstream>

#include "host/base/messages.h"
#include "host/convert/conversion.h"
#include "host/document/assembler.h"
#include "host/input/hostfile.h"
#include "pfshost/convert.h"

namespace pfshost {

ConvertResult ConvertBytes(std::span<const std::uint8_t> bytes, const std::string& name, std::ostream& out,
                           const ConvertOptions& options) {
    if (bytes.empty()) {
        ConvertResult r;
        r.status = Status::NotADocument;
        r.message = EmptyMessage(name);
        return r;
    }
    if (bytes.size() > kMaxInputSize) {
        ConvertResult r;
        r.status = Status::InputError;
        r.message = TooLargeMessage(name);
        return r;
    }
    MemoryInput in(bytes);
    return ConvertSource(in, name, out, options, nullptr);
}

ConvertResult ReadDocument(std::span<const std::uint8_t> bytes, const std::string& name,
                           const ConvertOptions& options, Document& document) {
    if (bytes.empty()) {
        ConvertResult r;
        r.status = Status::NotADocument;
        r.message = EmptyMessage(name);
        return r;
    }
    MemoryInput in(bytes);
    std::ostringstream unused;
    DocumentBuilder builder(document);
    return ConvertSource(in, name, unused, options, &builder);
}

ConvertResult ReadDocumentFile(const std::string& path, const ConvertOptions& options, Document& document) {
    OpenedInput in = OpenInput(path, options.advice);
    if (!in.source) {
        ConvertResult r;
        r.status = in.notADocument ? Status::NotADocument : Status::InputError;
        r.message = in.error;
        return r;
    }
    std::ostringstream unused;
    DocumentBuilder builder(document);
    return ConvertSource(*in.source, InputName(path), unused, options, &builder);
}

}  // namespace pfshost
