/*
 * Turns the argument vector into a CliOptions and refuses options that would have no effect. One
 * constexpr table ties each option's spellings to the member it sets or the function that parses
 * its value; ParseCommandLine splits an argument, finds its row and applies it, stopping at the
 * first error. It also records the options as written, and the later checks read that record,
 * since a value equal to its default does not show that the user gave it. Parsing therefore comes
 * first, then CheckOptionsApply, then CheckFormatOptions once ResolveFormat has settled the
 * format.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "did_you_mean.h"
#include "pfshost/option_values.h"
#include "pfshost/text.h"

namespace pfsconv {

namespace {

// The whole text must be one number from 0 to 1e6: 2.5 is accepted, while 5s fails because strtod
// stops before the s. value is written on success only.
bool ParseSeconds(std::string_view text, double& value) {
    if (text.empty() || text.size() > 30) return false;
    // strtod needs a terminating NUL, which a string_view does not promise.
    const std::string s(text);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a leftover value
    // would refuse a good number.
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // Written as !(v >= 0) so that nan, which fails every such comparison, is refused along with
    // negative numbers; inf falls to the upper bound.
    if (errno != 0 || end != s.c_str() + s.size() || !(v >= 0) || v > 1e6) return false;
    value = v;
    return true;
}

}  // namespace

// The format is a parameter because the member of that name may be unset, as when the output's
// name decides it or when --info always asks for Json.
pfshost::ConvertOptions CliOptions::Convert(pfshost::Format resolved) const {
    pfshost::ConvertOptions c;
    c.format = resolved;
    c.width = width;
    c.headers = headers;
    // Passed on still unset when neither --commands nor --no-commands was given, which keeps "not
    // said" distinct from "no".
    c.commands = commands;
    c.encoding = encoding;
    c.modulePath = modulePath;
    return c;
}

// Carries how to walk an image; whether a batch opens the images it finds is the separate images
// flag.
pfshost::WalkOptions CliOptions::Walk() const {
    pfshost::WalkOptions w;
    w.carve = carve;
    w.deleted = deleted;
    return w;
}

namespace {

// What an option with a value does with it; answers false with a message
// in error.  name is the option as written.
using ValueSetter = bool (*)(CliOptions& o, const std::string& name, const std::string& value, std::string& error);

// One option: its names, whether it takes a value, and what it sets: a
// flag or a choice (set to flagValue), a text kept as given, or a value
// parsed.
struct OptionRow {
    // Stays empty for an option with a long spelling only, and FindOption then leaves it out of
    // the comparison.
    std::string_view shortName = "";   // none
    // Every row needs one: FirstGiven compares by it and DidYouMean picks its suggestion from it.
    std::string_view longName = "";
    bool takesValue = false;
    // A pointer to member, because the table is built at compile time with no CliOptions at hand;
    // Apply joins it to the object being filled.
    bool CliOptions::*flag = nullptr;
    std::optional<bool> CliOptions::*choice = nullptr;   // unset until the option says
    // What the flag or choice becomes when the option is seen; false serves options such as
    // --no-headers, whose member starts out true.
    bool flagValue = true;
    std::string CliOptions::*text = nullptr;
    ValueSetter parse = nullptr;
    bool optionalValue = false;   // its value only as "--name=value"; parse gets "" without one
};

// An empty value, as from --output=, is refused because an empty output member already means
// standard output, which the user asks for with a dash.
bool SetOutput(CliOptions& o, const std::string& name, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "option " + name + " needs a file name (or - for standard output)";
        return false;
    }
    o.output = value;
    return true;
}

// The result is stored before it is tested, so a bad value also clears the format of an earlier
// -t; parsing ends at that error anyway.
bool SetFormat(CliOptions& o, const std::string&, const std::string& value, std::string& error) {
    o.format = pfshost::ParseFormatValue(value, error);
    return o.format.has_value();
}

// Goes through a local because width is a plain int, with no way to hold a failed parse.
bool SetWidth(CliOptions& o, const std::string&, const std::string& value, std::string& error) {
    const auto width = pfshost::ParseWidthValue(value, error);
    if (!width) return false;
    o.width = *width;
    return true;
}

bool SetModule(CliOptions& o, const std::string&, const std::string& value, std::string& error) {
    o.modulePath = value;
    if (!value.empty()) return true;
    error = "option --module needs the path of libpfsfilter.so";
    return false;
}

// Zero is refused although jobs = 0 is the default, meaning one per processor core; leaving the
// option out is how to ask for that.
bool SetJobs(CliOptions& o, const std::string&, const std::string& value, std::string& error) {
    const auto jobs = pfshost::ParseWholeNumber(value, 1, 1024);
    if (!jobs) {
        error = "jobs '" + pfshost::PrintableName(value) + "' is not a number from 1 to 1024";
        return false;
    }
    o.jobs = static_cast<int>(*jobs);
    return true;
}

// ParseSeconds writes straight into the member and leaves it alone on failure.
bool SetTimeout(CliOptions& o, const std::string&, const std::string& value, std::string& error) {
    if (ParseSeconds(value, o.timeoutSeconds)) return true;
    error = "timeout '" + value + "' is not a number of seconds (0 means none)";
    return false;
}

bool SetTempLimit(CliOptions& o, const std::string&, const std::string& value, std::string& error) {
    const auto limit = pfshost::ParseTemporaryLimitValue(value, error);
    if (limit) o.tempLimit = *limit;
    return limit.has_value();
}

// An empty value stands for the bare option, so --carve and --carve= mean the same. Since the
// value is optional, it is never taken from the next argument: in "--carve all" the word all
// becomes an INPUT.
bool SetCarve(CliOptions& o, const std::string& name, const std::string& value, std::string& error) {
    if (value.empty()) {
        o.carve = pfshost::WalkOptions::Carve::Unallocated;
    } else if (value == "all") {
        o.carve = pfshost::WalkOptions::Carve::All;
    } else {
        error = name + " takes no value or =all (the whole image, not only its unallocated space), not '" +
                pfshost::PrintableName(value) + "'";
        return false;
    }
    return true;
}

// A new option needs a row here, a member in CliOptions and its lines in HelpText, which is kept
// by hand. Spellings must be unique, as FindOption answers with the first match.
constexpr OptionRow kOptions[] = {
    {.shortName = "-o", .longName = "--output", .takesValue = true, .parse = SetOutput},
    {.shortName = "-t", .longName = "--to", .takesValue = true, .parse = SetFormat},
    {.shortName = "-w", .longName = "--width", .takesValue = true, .parse = SetWidth},
    {.longName = "--no-headers", .flag = &CliOptions::headers, .flagValue = false},
    {.longName = "--commands", .choice = &CliOptions::commands},
    {.longName = "--no-commands", .choice = &CliOptions::commands, .flagValue = false},
    {.shortName = "-e", .longName = "--encoding", .takesValue = true, .text = &CliOptions::encoding},
    {.longName = "--list-encodings", .flag = &CliOptions::listEncodings},
    {.longName = "--module", .takesValue = true, .parse = SetModule},
    {.longName = "--identify", .flag = &CliOptions::identify},
    {.longName = "--json", .flag = &CliOptions::json},
    {.longName = "--fail-if-warnings", .flag = &CliOptions::failIfWarnings},
    {.shortName = "-q", .longName = "--quiet", .flag = &CliOptions::quiet},
    {.shortName = "-v", .longName = "--verbose", .flag = &CliOptions::verbose},
    {.shortName = "-h", .longName = "--help", .flag = &CliOptions::help},
    {.shortName = "-V", .longName = "--version", .flag = &CliOptions::version},
    {.shortName = "-r", .longName = "--recursive", .takesValue = true, .text = &CliOptions::recurseDir},
    {.longName = "--output-dir", .takesValue = true, .text = &CliOptions::outputDir},
    {.shortName = "-j", .longName = "--jobs", .takesValue = true, .parse = SetJobs},
    {.longName = "--timeout", .takesValue = true, .parse = SetTimeout},
    {.longName = "--force", .flag = &CliOptions::force},
    {.longName = "--files-from", .takesValue = true, .text = &CliOptions::filesFrom},
    {.longName = "--report", .takesValue = true, .text = &CliOptions::reportPath},
    {.longName = "--info", .flag = &CliOptions::info},
    {.longName = "--temp-limit", .takesValue = true, .parse = SetTempLimit},
    {.longName = "--images", .flag = &CliOptions::images},
    {.longName = "--carve", .takesValue = true, .parse = SetCarve, .optionalValue = true},
    {.longName = "--no-deleted", .flag = &CliOptions::deleted, .flagValue = false},
};

// Each row sets one thing, a flag exactly when it takes no value.
constexpr bool RowsAreWhole() {
    for (const OptionRow& row : kOptions) {
        const bool flag = row.flag != nullptr || row.choice != nullptr;
        const int setters = (row.flag ? 1 : 0) + (row.choice ? 1 : 0) + (row.text ? 1 : 0) + (row.parse ? 1 : 0);
        // The second test catches both mismatches, a flag that takes a value and a text or parser
        // that takes none. For --width, setters is 1, takesValue true and flag false, so the row
        // passes.
        if (setters != 1 || row.takesValue == flag) return false;
    }
    return true;
}
// Apply depends on this: it uses choice when flag is null, and parse when text is null, without
// testing either pointer.
static_assert(RowsAreWhole(), "every option row sets exactly one thing, a flag when it takes no value");

// Matches whole names only, so a shortened long option is unknown. The pointer leads into the
// constant table and stays valid for the whole run; null means no such option.
const OptionRow* FindOption(std::string_view name) {
    for (const OptionRow& row : kOptions)
        if (name == row.longName || (!row.shortName.empty() && name == row.shortName)) return &row;
    return nullptr;
}

// An option as written, split into its name and the value written with
// it: "--name=value" or "-xVALUE".
struct WrittenOption {
    std::string name;
    std::optional<std::string> value;
};

// For example, --width=72 and -w72 both yield the value 72, under the names --width and -w. A
// value that is absent differs from one that is empty, as in --width=.
WrittenOption Split(std::string_view arg) {
    WrittenOption w;
    if (arg.starts_with("--")) {
        const auto eq = arg.find('=');
        // Without an equals sign eq is npos, and substr then takes the whole argument. Only the
        // first sign divides, so a value may itself contain others.
        w.name = std::string(arg.substr(0, eq));
        if (eq != std::string_view::npos) w.value = std::string(arg.substr(eq + 1));
    } else {
        // A short name is the dash and one character, and the rest is its value. Short flags
        // therefore cannot be run together: -qv is -q with the value v, which Apply refuses.
        w.name = std::string(arg.substr(0, 2));
        if (arg.size() > 2) w.value = std::string(arg.substr(2));
    }
    return w;
}

// Does what the option row says with the option as written, taking its
// value from the next argument (argv[++i]) when it was not written with it.
bool Apply(const OptionRow& row, const WrittenOption& w, int argc, char** argv, int& i, CliOptions& o,
           std::string& error) {
    if (!row.takesValue) {
        if (w.value) {
            error = "option " + w.name + " takes no value";
            return false;
        }
        // RowsAreWhole guarantees that a row without a value has either flag or choice set, so the
        // else needs no test of its own.
        if (row.flag) o.*row.flag = row.flagValue;
        else o.*row.choice = row.flagValue;   // the last of --commands and --no-commands holds
        return true;
    }
    std::string value;
    // A value written with the option comes first, so -w72 leaves the next argument untouched.
    if (w.value) {
        value = *w.value;
    } else if (row.optionalValue) {
        // Must be tested before the next argument is considered, or an option with an optional
        // value would swallow the INPUT after it.
        value.clear();
    } else if (i + 1 >= argc) {
        error = "option " + w.name + " needs a value";
        return false;
    } else {
        // i is the loop counter of ParseCommandLine, passed by reference; advancing it keeps the
        // value from being read again as an argument. The value is taken even if it starts with a
        // dash, which is what lets "-o -" work.
        value = argv[++i];
    }
    if (row.text) {
        o.*row.text = value;
        return true;
    }
    // The name goes along as the user wrote it, so that a message can quote -o or --output to
    // match.
    return row.parse(o, w.name, value, error);
}

// "; did you mean --output-dir?" for an unknown option that looks like a
// known one, else "".
std::string DidYouMean(std::string_view unknown) {
    // Long names only: a short one has too few letters to resemble anything.
    std::vector<std::string_view> names;
    for (const OptionRow& row : kOptions) names.push_back(row.longName);
    const std::string_view likely = LikelyOption(unknown, names);
    return likely.empty() ? std::string() : "; did you mean " + std::string(likely) + "?";
}

}  // namespace

// Options and inputs may be mixed in any order. When a setting is repeated, the last one holds,
// since each simply overwrites the member. On failure the options are left partly filled, for the
// caller to discard.
bool ParseCommandLine(int argc, char** argv, CliOptions& o, std::string& error) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone dash is an input, standing for standard input. The test for an empty argument
        // must come before arg[0], since an empty view has no first character.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            o.inputs.emplace_back(arg);
            continue;
        }
        // Everything after this is an input, even a name that starts with a dash; a second -- is
        // then an input too.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const WrittenOption written = Split(arg);
        // Recorded without its value and in the spelling used, so that FirstGiven can tell what
        // was given and quote it.
        o.given.push_back(written.name);
        const OptionRow* row = FindOption(written.name);
        if (!row) {
            // The message shows the argument whole, while the suggestion is sought by the name
            // alone, so that an attached value does not spoil the comparison.
            error = "unknown option '" + pfshost::PrintableName(arg) + "'" + DidYouMean(written.name);
            return false;
        }
        if (!Apply(*row, written, argc, argv, i, o, error)) return false;
    }
    return true;
}

namespace {

// The first of the options named (by their long names) that was given, as
// the user wrote it (either spelling); "" when none was.
std::string FirstGiven(const CliOptions& o, std::initializer_list<std::string_view> longNames) {
    // The outer loop runs over what the user gave, so the answer follows the command line's order,
    // not the list's. With "-j 4 --force" it is -j, found through its row's long name --jobs.
    for (const std::string& g : o.given) {
        const OptionRow* row = FindOption(g);
        if (!row) continue;
        for (const std::string_view name : longNames)
            if (row->longName == name) return g;
    }
    return {};
}

}  // namespace

bool CheckOptionsApply(const CliOptions& o, std::string& error) {
    // The same test as main makes to choose a batch; the two must agree, or options could be
    // accepted for a mode that is not run.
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
        // Asks what was given rather than comparing values: --timeout 5 equals the default and
        // would otherwise pass unnoticed.
        const std::string b =
            FirstGiven(o, {"--jobs", "--timeout", "--force", "--report", "--images", "--carve", "--no-deleted"});
        if (!b.empty()) {
            error = b + " applies to a batch only (-r DIR, --files-from FILE or --output-dir DIR); leave it out";
            return false;
        }
    }
    // Returns before the format checks, as neither mode writes a converted document.
    if (o.identify || o.info) {
        const std::string c =
            FirstGiven(o, {"--to", "--output", "--width", "--no-headers", "--commands", "--no-commands"});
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
    // Tests the value, not whether -w was given, so an explicit -w 0, meaning no wrapping, passes
    // with every format.
    if (o.width > 0 && !pfshost::FormatWraps(format)) {
        error = "-w wraps text only; " + std::string(name) + " is not wrapped; leave out -w or give -t text";
        return false;
    }
    // Here the record of given options is used, because --no-commands, for one, must be refused
    // whatever the members hold.
    if (!pfshost::FormatChoosesContent(format)) {
        const std::string c = FirstGiven(o, {"--no-headers", "--commands", "--no-commands"});
        if (!c.empty()) {
            error = c + " does nothing for the JSON trace, which records every callback; leave it out";
            return false;
        }
    }
    return true;
}

std::optional<pfshost::Format> ResolveFormat(const CliOptions& options, const std::string& output,
                                             std::string& error) {
    // An explicit -t wins over the file name: with -t html, an output called a.txt is still
    // written as HTML.
    if (options.format) return options.format;
    // Standard output has no extension to go by, so text is the fallback. A file name that tells
    // nothing is an error instead, so that a mistyped extension does not quietly produce text.
    if (output.empty() || output == "-") return pfshost::Format::Text;
    auto f = pfshost::FormatFromFileName(output);
    if (!f) {
        error = "cannot tell the output format from the name '" + pfshost::PrintableName(output) +
                "'; give -t text, markdown, html, json, odt, fodt, pdf, docx or epub";
    }
    // Empty exactly when error was filled in above, so callers need to test only the result.
    return f;
}

std::string HelpText() {
    // A raw string, in which line breaks and spaces print as they stand; the text must not contain
    // a closing parenthesis followed directly by a double quote, which would end it. The defaults
    // quoted, such as 5 seconds and CP437, repeat those in options.h and must be changed together
    // with them.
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
                         not json); pdf and docx leave it out by default
      --commands         keep it in pdf and docx too (not json)
  -e, --encoding NAME    DOS code page of the characters (default CP437)
      --list-encodings   list the code pages that -e accepts
      --fail-if-warnings exit with status 4 when there were warnings
  -q, --quiet            do not print warnings
  -v, --verbose          with --identify: say on standard error why a file
                         is no document
      --temp-limit SIZE  the most the temporary files of long paragraphs,
                         piped inputs and packages written to a pipe may
                         hold at once (in TMPDIR, else /tmp), as 500M or
                         8G (default 4G; 0 = no limit)

Other modes:
      --identify         print, for each INPUT (or each file under -r DIR, or
                         listed by --files-from), one line of tab-separated
                         fields: name, status, MIME type, type id, kind
      --json             with --identify only: one JSON record per file
      --info             print each INPUT's facts as JSON (margins, tabs,
                         counts)
  -r, --recursive DIR    convert every document under DIR (with --output-dir);
                         DIR may be a disk image or archive, whose tree the
                         outputs mirror
      --files-from FILE  convert the documents listed in FILE (- = stdin)
      --output-dir DIR   where batch outputs go: the tree of -r mirrored, INPUT
                         files side by side
  -j, --jobs N           batch: convert N documents at a time (default: one
                         per processor core)
      --timeout SECONDS  batch: give up on a document after SECONDS
                         (default 5; 0 = no limit)
      --force            batch: overwrite existing outputs (without it, a
                         re-run says in one line how many were left)
      --report FILE      batch: write a report of every conversion to FILE
      --images           batch: also convert the documents inside the disk
                         images and archives found, each into a folder of
                         its own name (without it they are skipped)
      --carve[=all]      images: also look for documents by their signatures
                         in unallocated space (=all: in the whole image)
      --no-deleted       images: leave out the files marked deleted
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
  128+N  a batch was stopped by signal N: 130 SIGINT (Ctrl-C), 143 SIGTERM,
         129 SIGHUP, 131 SIGQUIT
)";
}

}  // namespace pfsconv
