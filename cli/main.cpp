// pfsconv: converts PFS:Write, Professional Write, IBM Writing Assistant and
// First Choice documents to text, Markdown, HTML, a JSON trace, ODT (or
// flat ODT), EPUB, or PDF and DOCX (written by LibreOffice from the ODT).
#include <unistd.h>

#include <iostream>

#include "batch.h"
#include "pfshost/code_page.h"
#include "pfshost/convert.h"
#include "pfshost/office.h"
#include "pfshost/text.h"
#include "memory_limit.h"
#include "options.h"
#include "signals.h"

#ifndef PFSCONV_VERSION
#define PFSCONV_VERSION "unknown"
#endif

namespace {

using namespace pfsconv;

int Usage(const std::string& message) {
    std::cerr << "pfsconv: " << message << "\nTry 'pfsconv --help' for more information.\n";
    return kExitUsage;
}

int Version(const CliOptions& o) {
    std::cout << "pfsconv " << PFSCONV_VERSION << "\n";
    const pfshost::ModuleInfo m = pfshost::DescribeModule(o.modulePath);
    if (m.found) {
        char v[16];
        std::snprintf(v, sizeof v, "0x%08X", static_cast<unsigned>(m.interfaceVersion));
        std::cout << "module " << pfshost::PrintableName(m.path) << " (interface " << v << ", built "
                  << m.buildDate << " " << m.buildTime << ")\n";
    } else {
        std::cout << "module not found\n";
        std::cerr << "pfsconv: " << m.message << "\n";
    }
    return kExitConverted;
}

int ListEncodings() {
    for (const std::string& name : pfshost::AvailableEncodings()) {
        std::cout << name << (name == kDefaultEncoding ? "  (default)" : "") << "\n";
    }
    return kExitConverted;
}

}  // namespace

#ifdef _WIN32
// Called by wmain (windows/wmain.cpp) with the arguments in UTF-8.
int PfsconvMain(int argc, char** argv) {
#else
int main(int argc, char** argv) {
#endif
    CliOptions o;
    std::string error;
    if (!ParseCommandLine(argc, argv, o, error)) return Usage(error);
    if (o.help) {
        std::cout << HelpText();
        return kExitConverted;
    }
    if (o.version) return Version(o);
    if (o.listEncodings) return ListEncodings();
    // A code page -e names that this system cannot decode is a usage
    // error; the default one every build decodes (its tables are made with
    // it), so the table is not built twice for it.
    if (o.encoding != kDefaultEncoding) {
        pfshost::CodePage cp;
        if (!cp.Open(o.encoding, error)) return Usage(error);
    }
    if (!CheckOptionsApply(o, error)) return Usage(error);
    pfshost::SetTemporaryLimit(o.tempLimit);
    const bool batch = !o.recurseDir.empty() || !o.filesFrom.empty() || !o.outputDir.empty();
    // Without INPUT a pipe or a file on standard input is the input, as a
    // filter's is; a terminal there is a usage error, not a wait for typing.
    if (!batch && o.inputs.empty() && ::isatty(STDIN_FILENO) == 0) o.inputs.emplace_back("-");
    if (o.info) {
        // --info reads each document as a conversion does, under the same limits.
        LimitConversionMemory();
        return RunInfo(o);
    }
    if (o.identify) {
        if (o.inputs.empty() && o.recurseDir.empty() && o.filesFrom.empty()) {
            return Usage("no INPUT given; name the files to identify, or a tree with -r DIR");
        }
        return RunIdentify(o);
    }
    if (batch) return RunBatch(o);
    if (o.inputs.empty()) return Usage("no INPUT given; name a document, or - for standard input");
    if (o.inputs.size() > 1) {
        return Usage("more than one INPUT given; convert one at a time, or several with --output-dir DIR");
    }

    const auto format = ResolveFormat(o, o.output, error);
    if (!format || !CheckFormatOptions(o, *format, error)) return Usage(error);
#ifdef PFSHOST_NO_ODT
    if (*format == pfshost::Format::Odt || *format == pfshost::Format::Fodt || *format == pfshost::Format::Pdf ||
        *format == pfshost::Format::Docx || *format == pfshost::Format::Epub) {
        std::cerr << "pfsconv: " << pfshost::kNoOdtMessage << "\n";
        return kExitUsage;
    }
#endif
    HandleSignalsForOneFile(o.inputs.front());
    // LibreOffice, which writes PDF and DOCX in a process of its own, needs
    // more address space than a conversion of ours.
    if (!pfshost::WrittenByOffice(*format)) LimitConversionMemory();
    const pfshost::ConvertResult r = pfshost::ConvertFile(o.inputs.front(), o.output, o.Convert(*format));
    if (!o.quiet) {
        for (const std::string& w : r.warnings) std::cerr << "pfsconv: warning: " << w << "\n";
    }
    if (!r.Ok()) {
        std::cerr << "pfsconv: " << r.message << "\n";
        return pfshost::ExitStatus(r.status);
    }
    if (!r.warnings.empty() && o.failIfWarnings) return kExitWarnings;
    return kExitConverted;
}
