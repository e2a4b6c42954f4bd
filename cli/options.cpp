#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "pfshost/option_values.h"
#include "pfshost/text.h"

namespace pfsconv {

namespace {

bool ParseSeconds(std::string_view text, double& value) {
    if (text.empty() || text.size() > 30) return false;
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !(v >= 0) || v > 1e6) return false;
    value = v;
    return true;
}

}  // namespace

pfshost::ConvertOptions CliOptions::Convert(pfshost::Format resolved) const {
    pfshost::ConvertOptions c;
    c.format = resolved;
    c.width = width;
    c.headers = headers;
    c.commands = commands;
    c.encoding = encoding;
    c.modulePath = modulePath;
    return c;
}

bool ParseCommandLine(int argc, char** argv, CliOptions& o, std::string& error) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            o.inputs.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Split "--name=value" and "-xVALUE".
        std::string name;
        std::optional<std::string> inlineValue;
        if (arg.starts_with("--")) {
            const auto eq = arg.find('=');
            name = std::string(arg.substr(0, eq));
            if (eq != std::string_view::npos) inlineValue = std::string(arg.substr(eq + 1));
        } else {
            name = std::string(arg.substr(0, 2));
            if (arg.size() > 2) inlineValue = std::string(arg.substr(2));
        }
        auto value = [&](std::string& out) -> bool {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto flag = [&](bool& out) -> bool {
            if (inlineValue) {
                error = "option " + name + " takes no value";
                return false;
            }
            out = true;
            return true;
        };
        o.given.push_back(name);
        std::string v;
        if (name == "-o" || name == "--output") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "option " + name + " needs a file name (or - for standard output)";
                return false;
            }
            o.output = v;
        } else if (name == "-t" || name == "--to") {
            if (!value(v)) return false;
            o.format = pfshost::ParseFormatValue(v, error);
            if (!o.format) return false;
        } else if (name == "-w" || name == "--width") {
            if (!value(v)) return false;
            const auto width = pfshost::ParseWidthValue(v, error);
            if (!width) return false;
            o.width = *width;
        } else if (name == "--no-headers") {
            bool set = false;
            if (!flag(set)) return false;
            o.headers = false;
        } else if (name == "--no-commands") {
            bool set = false;
            if (!flag(set)) return false;
            o.commands = false;
        } else if (name == "-e" || name == "--encoding") {
            if (!value(o.encoding)) return false;
        } else if (name == "--list-encodings") {
            if (!flag(o.listEncodings)) return false;
        } else if (name == "--module") {
            if (!value(o.modulePath)) return false;
            if (o.modulePath.empty()) {
                error = "option --module needs the path of libpfsfilter.so";
                return false;
            }
        } else if (name == "--identify") {
            if (!flag(o.identify)) return false;
        } else if (name == "--json") {
            if (!flag(o.json)) return false;
        } else if (name == "--fail-if-warnings") {
            if (!flag(o.failIfWarnings)) return false;
        } else if (name == "-q" || name == "--quiet") {
            if (!flag(o.quiet)) return false;
        } else if (name == "-v" || name == "--verbose") {
            if (!flag(o.verbose)) return false;
        } else if (name == "-h" || name == "--help") {
            if (!flag(o.help)) return false;
        } else if (name == "-V" || name == "--version") {
            if (!flag(o.version)) return false;
        } else if (name == "-r" || name == "--recursive") {
            if (!value(o.recurseDir)) return false;
        } else if (name == "--output-dir") {
            if (!value(o.outputDir)) return false;
        } else if (name == "-j" || name == "--jobs") {
            if (!value(v)) return false;
            const auto jobs = pfshost::ParseWholeNumber(v, 1, 1024);
            if (!jobs) {
                error = "jobs '" + pfshost::PrintableName(v) + "' is not a number from 1 to 1024";
                return false;
            }
            o.jobs = static_cast<int>(*jobs);
        } else if (name == "--timeout") {
            if (!value(v)) return false;
            if (!ParseSeconds(v, o.timeoutSeconds)) {
                error = "timeout '" + v + "' is not a number of seconds (0 means none)";
                return false;
            }
        } else if (name == "--force") {
            if (!flag(o.force)) return false;
        } else if (name == "--files-from") {
            if (!value(o.filesFrom)) return false;
        } else if (name == "--report") {
            if (!value(o.reportPath)) return false;
        } else if (name == "--info") {
            if (!flag(o.info)) return false;
        } else {
            error = "unknown option '" + pfshost::PrintableName(arg) + "'";
            return false;
        }
    }
    return true;
}

namespace {

// The first of the options given as names (both spellings of each) that
// was given, as the user wrote it; "" when none was.
std::string FirstGiven(const CliOptions& o, std::initializer_list<std::pair<std::string_view, std::string_view>> names) {
    for (const std::string& g : o.given)
        for (const auto& [shortName, longName] : names)
            if (g == shortName || g == longName) return g;
    return {};
}

}  // namespace

bool CheckOptionsApply(const CliOptions& o, std::string& error) {
    const bool batch = !o.recurseDir.empty() || !o.filesFrom.empty() || !o.outputDir.empty();
    if (o.json && !o.identify) {
        error = "--json goes with --identify (one JSON record a file); for the JSON trace of a document give -t json";
        return false;
    }
    if (o.verbose && !o.identify) {
        error = "-v goes with --identify (it says why a file is no document); leave it out";
        return false;
    }
    if (!batch) {
        const std::string b = FirstGiven(o, {{"-j", "--jobs"}, {"--timeout", "--timeout"}, {"--force", "--force"},
                                             {"--report", "--report"}});
        if (!b.empty()) {
            error = b + " applies to a batch only (-r DIR, --files-from FILE or --output-dir DIR); leave it out";
            return false;
        }
    }
    if (o.identify || o.info) {
        const std::string c = FirstGiven(o, {{"-t", "--to"}, {"-o", "--output"}, {"-w", "--width"},
                                             {"--no-headers", "--no-headers"}, {"--no-commands", "--no-commands"}});
        if (!c.empty()) {
            error = c + " does nothing with " + (o.identify ? "--identify" : "--info") +
                    ", which converts nothing; leave it out";
            return false;
        }
        return true;
    }
    // The format is known here when -t gives it; from an output's name it is
    // checked again once resolved (CheckFormatOptions).
    return !o.format || CheckFormatOptions(o, *o.format, error);
}

bool CheckFormatOptions(const CliOptions& o, pfshost::Format format, std::string& error) {
    const std::string_view name = pfshost::FormatName(format);
    if (o.width > 0 && format != pfshost::Format::Text) {
        error = "-w wraps text only; " + std::string(name) + " is not wrapped; leave out -w or give -t text";
        return false;
    }
    if (format == pfshost::Format::Json) {
        const std::string c = FirstGiven(o, {{"--no-headers", "--no-headers"}, {"--no-commands", "--no-commands"}});
        if (!c.empty()) {
            error = c + " does nothing for the JSON trace, which records every callback; leave it out";
            return false;
        }
    }
    return true;
}

std::optional<pfshost::Format> ResolveFormat(const CliOptions& options, const std::string& output,
                                             std::string& error) {
    if (options.format) return options.format;
    if (output.empty() || output == "-") return pfshost::Format::Text;
    auto f = pfshost::FormatFromFileName(output);
    if (!f) {
        error = "cannot tell the output format from the name '" + pfshost::PrintableName(output) +
                "'; give -t text, markdown, html, json, odt, fodt, pdf, docx or epub";
    }
    return f;
}

std::string HelpText() {
    return R"(Usage: pfsconv [OPTIONS] INPUT [-o OUTPUT]
Converts PFS:Write A/B, Professional Write 1/2, IBM Writing Assistant and
PFS:First Choice 2.0/3.0 documents to text, Markdown, HTML, a JSON trace,
OpenDocument, PDF or DOCX.  INPUT and OUTPUT may be - for standard input and output;
without INPUT, standard input is read when it is not a terminal.

Output:
  -o, --output FILE      write to FILE (default: standard output); the file
                         appears only when it is complete
  -t, --to FORMAT        text (or txt), markdown (md), html (htm), json
                         (jsonl), odt, fodt, pdf, docx or epub (default: from
                         the extension of FILE, one of these names, else
                         text); pdf (PDF/A-2b) and docx are written by
                         LibreOffice (soffice) from the ODT
  -w, --width N          text only: wrap lines at N columns, honouring
                         indents (default 0: one line per paragraph)
      --no-headers       leave out the header and footer lines (not json)
      --no-commands      leave out the text of embedded commands (*NEW PAGE*;
                         not json)
  -e, --encoding NAME    DOS code page of the characters (default CP437)
      --list-encodings   list the code pages that -e accepts
      --fail-if-warnings exit with status 4 when there were warnings
  -q, --quiet            do not print warnings
  -v, --verbose          with --identify: say on standard error why a file
                         is no document

Other modes:
      --identify         print, for each INPUT (or each file under -r DIR, or
                         listed by --files-from), one line of tab-separated
                         fields: name, status, MIME type, type id, kind
      --json             with --identify only: one JSON record per file
      --info             print each INPUT's facts as JSON (margins, tabs,
                         counts)
  -r, --recursive DIR    convert every document under DIR (with --output-dir)
      --files-from FILE  convert the documents listed in FILE (- = stdin)
      --output-dir DIR   where batch outputs go
  -j, --jobs N           batch: convert N documents at a time (default: one
                         per processor core)
      --timeout SECONDS  batch: give up on a document after SECONDS
                         (default 5; 0 = no limit)
      --force            batch: overwrite existing outputs (without it, a
                         re-run says in one line how many were left)
      --report FILE      batch: write a report of every conversion to FILE
      --module PATH      the filter module to load (else $PFSFILTER_MODULE,
                         else beside the program)
  -h, --help             this text
  -V, --version          the version of pfsconv and of the module

Exit status:
  0  converted (or identified)
  1  an input is not one of these documents
  2  usage error
  3  input or output error (missing, unreadable or unwritable file, no module)
  4  warnings (for example a document that looks truncated) with
     --fail-if-warnings
  130  a batch was interrupted (SIGINT or SIGTERM)
)";
}

}  // namespace pfsconv
