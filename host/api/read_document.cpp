// The entry points over bytes in memory and the model: ConvertBytes, and
// ReadDocument / ReadDocumentFile, which hand the paragraphs to the model
// instead of a writer, and ReadSummaryFile, which gathers what --info
// tells.
#include <new>
#include <sstream>

#include "host/base/messages.h"
#include "host/convert/conversion.h"
#include "host/base/printable.h"
#include "host/document/assembler.h"
#include "host/document/summary_builder.h"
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

namespace {

// The paragraphs of the document at path, handed to sink.
ConvertResult ReadFileInto(const std::string& path, const ConvertOptions& options, ParagraphSink& sink) {
    OpenedInput in = OpenInput(path, options.advice);
    if (!in.source) {
        ConvertResult r;
        r.status = in.notADocument ? Status::NotADocument : Status::InputError;
        r.message = in.error;
        return r;
    }
    std::ostringstream unused;
    return ConvertSource(*in.source, InputName(path), unused, options, &sink);
}

}  // namespace

ConvertResult ReadDocumentFile(const std::string& path, const ConvertOptions& options, Document& document) {
    DocumentBuilder builder(document);
    return ReadFileInto(path, options, builder);
}

ConvertResult ReadSummaryFile(const std::string& path, const ConvertOptions& options, DocumentSummary& summary) {
    try {
        SummaryBuilder builder(summary);
        return ReadFileInto(path, options, builder);
    } catch (const std::bad_alloc&) {
        // What was gathered is freed on the way out.
        summary = DocumentSummary();
        ConvertResult r;
        r.status = Status::InputError;
        r.message = OutOfMemoryMessage("reading " + PrintableName(InputName(path)), false);
        return r;
    }
}

}  // namespace pfshost
