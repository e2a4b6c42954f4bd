// ConvertFile: a document on disk (or standard input) into an output file
// (or standard output), written whole or not at all.
#include <iostream>
#include <new>

#include "host/base/messages.h"
#include "host/convert/conversion.h"
#include "host/output/forward_only_stream.h"
#include "host/output/output_file.h"
#include "host/base/paths.h"
#include "host/base/printable.h"
#include "pfshost/convert.h"

namespace pfshost {

namespace {

ConvertResult ConvertFileTo(const std::string& input, const std::string& output, const ConvertOptions& options) {
    ConvertResult r;
    OpenedInput in = OpenInput(input, options.advice);
    const std::string name = InputName(input);
    if (!in.source) {
        r.status = in.notADocument ? Status::NotADocument : Status::InputError;
        r.message = in.error;
        return r;
    }
    ConvertOptions o = options;
    if (o.displayName.empty()) o.displayName = BaseName(name);

    if (output.empty() || output == "-") {
        // Whatever standard output is, it is written in order: a package
        // is made aside and handed on whole.
        ForwardOnlyStream out(std::cout);
        return ConvertSource(*in.source, name, out, o, nullptr, "standard output");
    }
    OutputFile file(output, PrintableName(output));
    if (!file.Open(input, r.message)) {
        r.status = Status::OutputError;
        return r;
    }
    r = ConvertSource(*in.source, name, file.Stream(), o, nullptr, output, file.Rewrite());
    if (r.Ok() && !file.Commit(r.message)) r.status = Status::OutputError;
    return r;
}

}  // namespace

ConvertResult ConvertFile(const std::string& input, const std::string& output, const ConvertOptions& options) {
    try {
        return ConvertFileTo(input, output, options);
    } catch (const std::bad_alloc&) {
        // Out of memory: the output file, unwound, left nothing half-written behind.
        ConvertResult r;
        r.status = Status::OutputError;
        r.message = OutOfMemoryMessage("converting " + PrintableName(input), true);
        return r;
    }
}

}  // namespace pfshost
