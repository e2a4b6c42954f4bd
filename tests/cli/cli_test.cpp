// pfsconv's options, errors and exit statuses, as a table of command lines.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "feeder.h"
#include "host/base/json_string.h"
#include "run.h"
#include "support/documents.h"
#include "support/sanitizers.h"
#include "support/zip/entries.h"

namespace {

using clitest::Run;

const std::string kSamples = PFS_SAMPLES_DIR;
// Built from kSamples, so it must stay below it: variables of one file are initialised in the
// order of their definitions.
const std::string kLetter = kSamples + "/letter-write-a.pfs";

// Turns the document builder's byte vector into the string that WriteFile and standard input take.
// It shares its name with the type, which is why the type is written with its namespace.
std::string Bytes(const pfstest::Bytes& b) { return std::string(b.begin(), b.end()); }

// A document whose body stops without the closing 0x0E byte that the complete ones below end with.
// pfsconv converts it with a warning that it looks truncated, which makes it the input for the
// warning cases.
std::string Truncated() { return Bytes(pfstest::WriteDocument(1, pfstest::B("\rThe text goes on and on"))); }

// Files a case may name: {dir} is replaced by the case's scratch folder.
struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> inOut;   // each must appear in standard output
    std::vector<std::string> inErr;   // each must appear in standard error
    std::string input = {};           // standard input
    std::map<std::string, std::optional<std::string>> env = {};
    std::function<void(const std::string& dir, const clitest::Outcome&)> check = {};
    bool terminal = false;            // standard input a terminal instead of input
    std::string stdinFrom = {};       // standard input from this file instead of input
};

std::string Expand(std::string s, const std::string& dir) {
    // Each search starts again at the front, and 5 is the length of "{dir}". The folder's own name
    // must not contain {dir}, or the loop would never end.
    for (auto at = s.find("{dir}"); at != std::string::npos; at = s.find("{dir}")) s.replace(at, 5, dir);
    return s;
}

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = clitest::ScratchDir();
        clitest::WriteFile(dir + "/empty.pfs", "");
        clitest::WriteFile(dir + "/notes.txt", "Just some notes, not a document.\n");
        clitest::WriteFile(dir + "/truncated.pfs", Truncated());
        clitest::WriteFile(dir + "/keep.txt", "precious\n");
        ::chmod((dir + "/keep.txt").c_str(), 0640);
        std::vector<std::string> args;
        for (const auto& a : c.args) args.push_back(Expand(a, dir));
        const clitest::Outcome r = Run(args, c.input, c.env, c.terminal, {}, Expand(c.stdinFrom, dir));
        EXPECT_EQ(r.status, c.status) << "stderr: " << r.err;
        for (const auto& s : c.inOut) EXPECT_NE(r.out.find(Expand(s, dir)), std::string::npos) << "stdout: " << r.out;
        for (const auto& s : c.inErr) EXPECT_NE(r.err.find(Expand(s, dir)), std::string::npos) << "stderr: " << r.err;
        if (c.status != 0 && c.status != 4) {
            EXPECT_EQ(r.err.rfind("pfsconv: ", 0), 0u) << r.err;
        }
        if (c.check) c.check(dir, r);
    }
}

// An unknown option like no known one is refused without a guess.
void NoGuess(const std::string&, const clitest::Outcome& r) {
    EXPECT_EQ(r.err.find("did you mean"), std::string::npos) << r.err;
}

// No output and no temporary file is left in dir besides the fixtures.
void NothingWritten(const std::string& dir, const clitest::Outcome&) {
    // Compares the complete listing, hidden names included if List gives them, so a stray
    // temporary file fails the case as surely as an output would.
    EXPECT_EQ(clitest::List(dir),
              (std::vector<std::string>{"empty.pfs", "keep.txt", "notes.txt", "truncated.pfs"}));
}

TEST(Cli, UsageAndInformation) {
    RunCases({
        {"help", {"--help"}, 0, {"Usage: pfsconv", "Exit status:", "--fail-if-warnings", "\n  128+N  a batch was stopped by signal N: 130 SIGINT (Ctrl-C), 143 SIGTERM"}, {}},
        {"help names every format name -t takes", {"--help"}, 0, {"text (or txt), markdown (md), html (htm), json",
                                                                  "(jsonl), odt, fodt, pdf, docx or epub"}, {}},
        {"version", {"--version"}, 0, {"pfsconv 1.0.0", "module "}, {}},
        {"encodings", {"--list-encodings"}, 0, {"CP437  (default)", "CP850"}, {}},
        {"no input, a terminal on standard input", {}, 2, {}, {"no INPUT given", "--help"}, {}, {}, {}, true},
        {"no input, --info and a terminal", {"--info"}, 2, {}, {"--info needs at least one INPUT"}, {}, {}, {}, true},
        {"unknown option", {"--bogus"}, 2, {}, {"unknown option '--bogus'"}, {}, {}, NoGuess},
        {"an option shortened", {"--outdir", "conv", kLetter}, 2, {}, {"unknown option '--outdir'; did you mean --output-dir?"}},
        {"an option mistyped", {"--froce", kLetter}, 2, {}, {"unknown option '--froce'; did you mean --force?"}},
        {"an option mistyped with its value", {"--tiemout=3", kLetter}, 2, {}, {"did you mean --timeout?"}},
        {"too short to guess from", {"--ot", kLetter}, 2, {}, {"unknown option '--ot'"}, {}, {}, NoGuess},
        {"unknown format", {"-t", "rtf", kLetter}, 2, {}, {"unknown output format 'rtf'"}},
        {"width not a number", {"-w", "wide", kLetter}, 2, {}, {"width 'wide'"}},
        {"option value missing", {kLetter, "-o"}, 2, {}, {"option -o needs a value"}},
        {"flag with a value", {"--no-headers=yes", kLetter}, 2, {}, {"takes no value"}},
        {"extension names no format", {kLetter, "-o", "{dir}/out.xyz"}, 2, {}, {"cannot tell the output format",
                                                                               "out.xyz"},
         {}, {}, NothingWritten},
        {"unknown code page", {"-e", "latin1", kLetter}, 2, {}, {"'latin1' is not a DOS code page", "--list-encodings"}},
        {"two inputs", {kLetter, kLetter}, 2, {}, {"more than one INPUT"}},
    });
}

// Without INPUT, standard input is read unless it is a terminal.
TEST(Cli, StandardInputWithoutInput) {
    const std::string letter = clitest::ReadFile(kLetter);
    // The same command without INPUT behaves differently here than on a terminal: an empty pipe is
    // an empty document, status 1, where a terminal is a usage error, status 2. Messages and the
    // HTML title call the source "standard input", while --identify prints "-" as its name.
    RunCases({
        {"a document piped in", {}, 0, {"Harbor Office Supply Company"}, {}, letter},
        {"to a format", {"-t", "html"}, 0, {"<title>standard input</title>"}, {}, letter},
        {"identified", {"--identify"}, 0, {"-\tdocument\tapplication/x-pfs-write-a\t1012\tPFS: WRITE A\n"}, {}, letter},
        {"its facts", {"--info"}, 0, {"\"kind\":\"PFS: WRITE A\""}, {}, letter},
        {"nothing piped in", {}, 1, {}, {"standard input is empty"}},
        {"no document piped in", {}, 1, {}, {"standard input is not a PFS:Write"}, "hello\n"},
    });
}

// Options that would do nothing in the mode or for the format chosen.
TEST(Cli, OptionsThatDoNothingAreRefused) {
    RunCases({
        {"-w with html", {"-t", "html", "-w", "72", kLetter}, 2, {}, {"-w wraps text only; html is not wrapped"}},
        {"-w with an output named .md", {"-w", "60", kLetter, "-o", "{dir}/out.md"}, 2, {},
         {"-w wraps text only; markdown"}, {}, {}, NothingWritten},
        {"-w with a batch to odt", {"-w", "60", "--to", "odt", "--output-dir", "{dir}/out", kLetter}, 2, {},
         {"-w wraps text only; odt"}},
        {"--json without --identify", {"--json", kLetter}, 2, {}, {"--json goes with --identify", "-t json"}},
        {"--no-headers with the trace", {"-t", "json", "--no-headers", kLetter}, 2, {},
         {"--no-headers does nothing for the JSON trace"}},
        {"--no-commands with the trace", {"--no-commands", kLetter, "-o", "{dir}/t.jsonl"}, 2, {},
         {"--no-commands does nothing for the JSON trace"}},
        {"--commands with the trace", {"-t", "json", "--commands", kLetter}, 2, {},
         {"--commands does nothing for the JSON trace"}},
        {"--commands with --info", {"--info", "--commands", kLetter}, 2, {}, {"--commands does nothing with --info"}},
        {"--force without a batch", {"--force", kLetter}, 2, {}, {"--force applies to a batch only"}},
        {"-j without a batch", {"-j", "4", kLetter}, 2, {}, {"-j applies to a batch only"}},
        {"--timeout without a batch", {"--timeout", "3", kLetter}, 2, {}, {"--timeout applies to a batch only"}},
        {"--report without a batch", {"--report", "{dir}/r.jsonl", kLetter}, 2, {}, {"--report applies to a batch"},
         {}, {}, NothingWritten},
        {"-t with --identify", {"--identify", "-t", "md", kLetter}, 2, {}, {"-t does nothing with --identify"}},
        {"-o with --info", {"--info", kLetter, "-o", "{dir}/x"}, 2, {}, {"-o does nothing with --info"}},
        {"-w 0 with html is the default", {"-t", "html", "-w", "0", kLetter}, 0, {"<!DOCTYPE html>"}, {}},
        {"-w with text", {"-w", "40", kLetter}, 0, {"Harbor Office Supply Company"}, {}},
        {"--no-headers with markdown", {"-t", "md", "--no-headers", kLetter}, 0, {"twelve desk lamps"}, {}},
    });
}

TEST(Cli, InputErrors) {
    // Two kinds of failure are kept apart: status 3 when the input cannot be read at all, as with
    // a missing file or a folder, and 1 when it was read but is empty or no document.
    RunCases({
        {"missing file", {"{dir}/missing.pfs"}, 3, {}, {"{dir}/missing.pfs", "no such file"}},
        {"folder", {"{dir}"}, 3, {}, {"{dir} is a folder"}},
        {"empty file", {"{dir}/empty.pfs"}, 1, {}, {"{dir}/empty.pfs is empty"}},
        {"not a document", {"{dir}/notes.txt"}, 1, {}, {"{dir}/notes.txt is not a PFS:Write"}},
        {"empty standard input", {"-"}, 1, {}, {"standard input is empty"}},
        {"not a document on standard input", {"-"}, 1, {}, {"standard input is not a PFS:Write"}, "hello\n"},
        {"not a document to a file leaves nothing", {"{dir}/notes.txt", "-o", "{dir}/out.txt"}, 1, {}, {"notes.txt"},
         {}, {}, NothingWritten},
        {"a failed conversion keeps the old output",
         {"{dir}/notes.txt", "-o", "{dir}/keep.txt"}, 1, {}, {}, {}, {},
         [](const std::string& dir, const clitest::Outcome&) {
             // The old output must survive a conversion that fails after -o has named it, so it
             // may be replaced only once the new text is complete.
             EXPECT_EQ(clitest::ReadFile(dir + "/keep.txt"), "precious\n");
             // The outcome is not used by NothingWritten, so an empty one will do.
             NothingWritten(dir, {});
         }},
    });
}

// The input document, which the output would have replaced, is as it was.
void KeepsTheInput(const std::string& dir, const clitest::Outcome&) {
    EXPECT_EQ(clitest::ReadFile(dir + "/truncated.pfs"), Truncated());
}

// A Write-family document cut within its header is refused the same way
// in each mode: it may have been cut short, and what to do about it.
TEST(Cli, ADocumentCutInItsHeaderMayBeCutShort) {
    const std::string dir = clitest::ScratchDir();
    const std::string letter = clitest::ReadFile(kLetter);
    clitest::WriteFile(dir + "/cut.pfs", letter.substr(0, 500));
    const std::string says = dir + "/cut.pfs is not a whole document";
    struct Mode {
        const char* what;
        std::vector<std::string> args;
        std::string input;   // standard input
        std::string message; // where the message is: "" standard error, else this file
        std::string names;   // how the message names the input
    };
    const Mode modes[] = {
        {"one file", {dir + "/cut.pfs", "-o", dir + "/out.txt"}, {}, {}, says},
        {"standard input", {"-"}, letter.substr(0, 500), {}, "standard input is not a whole document"},
        {"--identify", {"--identify", "-v", dir + "/cut.pfs"}, {}, {}, says},
        {"--info", {"--info", dir + "/cut.pfs"}, {}, {}, says},
        {"a batch", {"-r", dir, "--output-dir", dir + "/out", "--report", dir + "/report.jsonl"}, {}, dir + "/report.jsonl", says},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.what);
        const clitest::Outcome r = clitest::Run(m.args, m.input);
        EXPECT_EQ(r.status, 1) << r.err;
        const std::string message = m.message.empty() ? r.err : clitest::ReadFile(m.message);
        for (const std::string& part : {m.names, std::string("ends after 500 bytes"),
                                        std::string("may have been cut short"),
                                        std::string("copy it again from the original disk or a backup")})
            EXPECT_NE(message.find(part), std::string::npos) << message;
        EXPECT_FALSE(clitest::Exists(dir + "/out.txt"));
    }
}

TEST(Cli, OutputErrors) {
    RunCases({
        {"folder that does not exist", {kLetter, "-o", "{dir}/no/such/out.txt"}, 3, {},
         {"{dir}/no/such/out.txt", "does not exist"}, {}, {}, NothingWritten},
        {"parent is a file", {kLetter, "-o", "{dir}/keep.txt/out.txt"}, 3, {},
         {"keep.txt/out.txt", "{dir}/keep.txt is not a folder"}},
        {"output is a folder", {kLetter, "-o", "{dir}"}, 3, {}, {"it is a folder"}},
        {"output is the input", {"-t", "text", "{dir}/truncated.pfs", "-o", "{dir}/truncated.pfs"}, 3, {}, {"the input document itself"},
         {}, {}, KeepsTheInput},
        // Standard input reading the very file the output would replace.
        {"output is the input, read through -", {"-t", "text", "-", "-o", "{dir}/truncated.pfs"}, 3, {},
         {"{dir}/truncated.pfs: it is the input document itself (standard input reads it)"}, {}, {}, KeepsTheInput,
         false, "{dir}/truncated.pfs"},
        {"output is the input, read through /dev/stdin", {"-t", "text", "/dev/stdin", "-o", "{dir}/truncated.pfs"}, 3,
         {}, {"the input document itself"}, {}, {}, KeepsTheInput, false, "{dir}/truncated.pfs"},
        {"full disk", {kLetter, "-o", "/dev/full"}, 3, {}, {"/dev/full"}},
    });
}

TEST(Cli, ModuleLookup) {
    // The module is looked for beside the program, in $PFSFILTER_MODULE or at --module. Each
    // message gives the path together with where it came from, so that a user knows which setting
    // to change. A file that exists but cannot be used as a module is status 3 too.
    RunCases({
        {"beside the program", {kLetter}, 0, {"Harbor Office Supply Company"}, {}, {}, {{"PFSFILTER_MODULE", std::nullopt}}},
        {"environment names a missing module", {kLetter}, 3, {}, {"/nowhere/libpfsfilter.so ($PFSFILTER_MODULE)",
                                                                   "--module PATH"},
         {}, {{"PFSFILTER_MODULE", "/nowhere/libpfsfilter.so"}}},
        {"--module names a missing module", {"--module", "{dir}/libpfsfilter.so", kLetter}, 3, {},
         {"{dir}/libpfsfilter.so (--module): no such file"}},
        {"--module names something that is no module", {"--module", "{dir}/notes.txt", kLetter}, 3, {},
         {"{dir}/notes.txt (--module)"}},
    });
}

TEST(Cli, ConvertsAndWarns) {
    const std::string letter = clitest::ReadFile(kLetter);
    RunCases({
        {"text to standard output", {kLetter}, 0, {"Dear Ms. Johnson:", "\f*NEW PAGE*"}, {}},
        {"standard input to standard output", {"-", "-o", "-"}, 0, {"Dear Ms. Johnson:"}, {}, letter},
        {"HTML from the extension", {kLetter, "-o", "{dir}/l.html"}, 0, {}, {}, {}, {},
         [](const std::string& dir, const clitest::Outcome&) {
             // No -t is given, so the .html ending alone chose the format; the title is the
             // input's bare file name, without its folder.
             const std::string html = clitest::ReadFile(dir + "/l.html");
             EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
             EXPECT_NE(html.find("<title>letter-write-a.pfs</title>"), std::string::npos);
         }},
        {"Markdown from the extension", {kLetter, "-o", "{dir}/l.md"}, 0, {}, {}, {}, {},
         [](const std::string& dir, const clitest::Outcome&) {
             EXPECT_NE(clitest::ReadFile(dir + "/l.md").find("**twelve desk lamps**"), std::string::npos);
         }},
        {"JSON trace from standard input", {"-t", "json", "-"}, 0, {"\"file\":\"standard input\"", "\"record\":\"close\""},
         {}, letter},
        {"-t wins over the extension", {"-t", "md", kLetter, "-o", "{dir}/l.txt"}, 0, {}, {}, {}, {},
         [](const std::string& dir, const clitest::Outcome&) {
             // The name says text, but the Markdown asterisks show that -t decided.
             EXPECT_NE(clitest::ReadFile(dir + "/l.txt").find("**twelve"), std::string::npos);
         }},
        {"no headers", {"--no-headers", kLetter}, 0, {"Dear Ms. Johnson:"}, {}, {}, {},
         [](const std::string&, const clitest::Outcome& r) {
             // The company name stands in the header and "Page 1" in the footer; the greeting
             // expected in the output shows that the body stayed.
             EXPECT_EQ(r.out.find("Harbor Office"), std::string::npos);
             EXPECT_EQ(r.out.find("Page 1"), std::string::npos);
         }},
        {"no commands", {"--no-commands", kLetter}, 0, {"\fP.S."}, {}, {}, {},
         [](const std::string&, const clitest::Outcome& r) { EXPECT_EQ(r.out.find("NEW PAGE"), std::string::npos); }},
        {"wrapping", {"-w", "40", kLetter}, 0, {"     Thank you for your order of\nFebruary 28."}, {}, {}, {},
         [](const std::string&, const clitest::Outcome& r) {
             // Walks the lines that end in a newline: nl is the end of the current line, and start
             // moves just past it for the next.
             std::size_t start = 0;
             for (std::size_t nl; (nl = r.out.find('\n', start)) != std::string::npos; start = nl + 1) {
                 const std::string line = r.out.substr(start, nl - start);
                 // Skips the indent and looks for a later space; for "     Thank you" the word
                 // starts at 5 and the space is found at 10. A line with no such space is one
                 // word, which cannot be broken and may run over. Empty lines count as one word
                 // too, since both searches give npos.
                 const bool oneWord = line.find(' ', line.find_first_not_of(' ')) == std::string::npos;
                 if (!oneWord) {
                     // The row's expected text shows the limit at work: "     Thank you for your
                     // order of" takes 32 columns, and " February" would make it 41, so the word
                     // moves to the next line.
                     EXPECT_LE(line.size(), 40u) << line;
                 }
             }
         }},
        {"another code page", {"-e", "cp850", "-t", "json", kLetter}, 0, {"\"encoding\":\"CP850\""}, {}},
        {"truncated: converted with a warning", {"{dir}/truncated.pfs"}, 0, {"The text goes on and on"},
         {"pfsconv: warning: {dir}/truncated.pfs looks truncated"}},
        {"truncated with --fail-if-warnings", {"--fail-if-warnings", "{dir}/truncated.pfs", "-o", "{dir}/t.txt"}, 4, {},
         {"looks truncated"}, {}, {},
         [](const std::string& dir, const clitest::Outcome&) {
             // Status 4 reports the warning but does not withhold the result: the output is
             // written in full.
             EXPECT_EQ(clitest::ReadFile(dir + "/t.txt"), "The text goes on and on\n");
         }},
        {"truncated, quietly", {"-q", "{dir}/truncated.pfs"}, 0, {"The text goes on and on"}, {}, {}, {},
         [](const std::string&, const clitest::Outcome& r) { EXPECT_EQ(r.err, ""); }},
        {"output file replaced whole, keeping its permissions", {kLetter, "-o", "{dir}/keep.txt"}, 0, {}, {}, {}, {},
         [](const std::string& dir, const clitest::Outcome&) {
             struct stat st {};
             ASSERT_EQ(::stat((dir + "/keep.txt").c_str(), &st), 0);
             // The mask drops the file-type bits. 0640 is what RunCases gave the old file, so the
             // new contents must have taken over its mode.
             EXPECT_EQ(st.st_mode & 0777, 0640u);
             const std::string t = clitest::ReadFile(dir + "/keep.txt");
             EXPECT_EQ(t.find("precious"), std::string::npos);
             EXPECT_NE(t.find("Dear Ms. Johnson:"), std::string::npos);
             // Four is the number of fixtures; keep.txt was replaced under its own name, so the
             // count must not grow.
             EXPECT_EQ(clitest::List(dir).size(), 4u);   // no temporary file left
         }},
    });
}

// --identify: one line of tab-separated fields a file (name, status, MIME
// type, type id, kind; "-" where a field does not apply), or one JSON
// record; what is no document says so on its line alone unless -v.
TEST(Cli, Identify) {
    const std::string dir = clitest::ScratchDir();
    clitest::WriteFile(dir + "/notes.txt", "Just some notes, not a document.\n");
    ::mkdir((dir + "/tree").c_str(), 0755);
    ::mkdir((dir + "/tree/sub").c_str(), 0755);
    // The sample is stored under another extension, so its kind has to be found from its contents.
    clitest::WriteFile(dir + "/tree/sub/letter.doc", clitest::ReadFile(kLetter));
    clitest::WriteFile(dir + "/tree/a.txt", "plain text\n");
    // The link's target is a real document, yet the walk with -r must report the link as
    // not-a-file and not follow it. The target is relative to the folder the link is in.
    ASSERT_EQ(::symlink("sub/letter.doc", (dir + "/tree/link.doc").c_str()), 0);
    // Starts with the tab after the name and ends with the newline, so a case only puts the file's
    // name in front.
    const std::string letterLine = "\tdocument\tapplication/x-pfs-write-a\t1012\tPFS: WRITE A\n";
    // Unlike Case, this compares the whole of standard output, since the lines are meant for other
    // programs to parse. The folder is known before the table is built, so no {dir} is needed.
    struct IdCase {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string out;   // all of standard output
        std::string err;   // the start of standard error ("" = none at all)
        std::string input = {};
    };
    // For files named on the command line, one that is no document gives status 1, and a file that
    // cannot be read gives 3, which wins over 1. With -r or --files-from, files that are no
    // documents are expected, so the status stays 0 although they are listed.
    const IdCase cases[] = {
        {"every sample",
         {"--identify", kSamples + "/letter-write-a.pfs", kSamples + "/memo-write-b.pfs",
          kSamples + "/log-ibm-writing-assistant.pfs", kSamples + "/report-professional-write-1.pfs",
          kSamples + "/minutes-professional-write-2.pfs", kSamples + "/notice-first-choice-2.pfs",
          kSamples + "/newsletter-first-choice-3.pfs"},
         0,
         kSamples + "/letter-write-a.pfs" + letterLine +
             kSamples + "/memo-write-b.pfs\tdocument\tapplication/x-pfs-write-b\t1013\tPFS: WRITE B\n" +
             kSamples + "/log-ibm-writing-assistant.pfs\tdocument\tapplication/x-ibm-writing-assistant\t1016\tIBM Writing Assistant\n" +
             kSamples + "/report-professional-write-1.pfs\tdocument\tapplication/x-professional-write-1\t1014\tProfessional Write 1\n" +
             kSamples + "/minutes-professional-write-2.pfs\tdocument\tapplication/x-professional-write-2\t1015\tProfessional Write 2\n" +
             kSamples + "/notice-first-choice-2.pfs\tdocument\tapplication/x-first-choice-2\t1017\tPFS: First Choice 2.0\n" +
             kSamples + "/newsletter-first-choice-3.pfs\tdocument\tapplication/x-first-choice-3\t1058\tPFS: First Choice 3.0\n",
         ""},
        {"as JSON", {"--identify", "--json", kLetter}, 0,
         "{\"file\":\"" + kLetter + "\",\"status\":\"document\",\"kind\":\"PFS: WRITE A\",\"typeId\":1012,"
         "\"docType\":1,\"mimeType\":\"application/x-pfs-write-a\"}\n", ""},
        {"a document and a text file", {"--identify", kLetter, dir + "/notes.txt"}, 1,
         kLetter + letterLine + dir + "/notes.txt\tnot-a-document\t-\t-\t-\n", ""},
        {"why, with -v", {"--identify", "-v", dir + "/notes.txt"}, 1, dir + "/notes.txt\tnot-a-document\t-\t-\t-\n",
         "pfsconv: " + dir + "/notes.txt is not a PFS:Write"},
        {"a missing file is an input error, said why", {"--identify", dir + "/notes.txt", dir + "/gone.pfs"}, 3,
         dir + "/notes.txt\tnot-a-document\t-\t-\t-\n" + dir + "/gone.pfs\tinput-error\t-\t-\t-\n",
         "pfsconv: cannot open " + dir + "/gone.pfs"},
        {"a folder", {"--identify", dir + "/tree"}, 3, dir + "/tree\tfolder\t-\t-\t-\n", ""},
        {"a folder as JSON", {"--identify", "--json", dir + "/tree"}, 3,
         "{\"file\":\"" + dir + "/tree\",\"status\":\"folder\",\"kind\":null,\"mimeType\":null,\"error\":\"" + dir +
             "/tree is a folder; give -r to identify the files in it\"}\n",
         ""},
        {"a tree, as the batch walks it", {"--identify", "-r", dir + "/tree"}, 0,
         dir + "/tree/a.txt\tnot-a-document\t-\t-\t-\n" + dir + "/tree/link.doc\tnot-a-file\t-\t-\t-\n" + dir +
             "/tree/sub/letter.doc" + letterLine,
         ""},
        {"a list", {"--identify", "--files-from", "-"}, 0, dir + "/notes.txt\tnot-a-document\t-\t-\t-\n" + kLetter + letterLine,
         "", dir + "/notes.txt\n" + kLetter + "\n"},
        {"standard input", {"--identify", "-"}, 0, "-" + letterLine, "", clitest::ReadFile(kLetter)},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.what);
        const clitest::Outcome r = clitest::Run(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        // An empty expectation is strict: nothing at all may be printed there. Otherwise only the
        // start is compared, because the rest of the message may vary.
        if (c.err.empty()) EXPECT_EQ(r.err, "");
        else EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
}

// A name that holds a newline and an escape sequence reaches the terminal in
// its printable form, so that it can neither forge a line nor drive the
// terminal; the JSON form keeps the name exactly.
TEST(Cli, ShowsHostileNamesInPrintableForm) {
    const std::string dir = clitest::ScratchDir();
    // Printed as it is, the part after the newline would look like a message of pfsconv itself, in
    // red. The leading slash lets the name be appended to a folder.
    const std::string hostile = "/evil\n\x1b[31mpfsconv: converted.pfs";
    // The doubled backslashes are literal: the newline is shown as the two characters \n and the
    // escape byte as \e.
    const std::string shown = dir + "/evil\\n\\e[31mpfsconv: converted.pfs";
    clitest::WriteFile(dir + hostile, "Just some notes, not a document.\n");
    // One line ending in a newline, and no other control byte or DEL.
    const auto oneSafeLine = [](const std::string& text) {
        // The size() - 1 below needs text that is not empty. A failed ASSERT returns from the
        // lambda only, so the remaining cases still run.
        ASSERT_FALSE(text.empty());
        // The first newline must also be the last character, which proves in one step that there
        // is a single line and that it is ended.
        EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
        for (const char c : text.substr(0, text.size() - 1)) {
            // The cast matters where char is signed: bytes from 0x80 up would be negative there
            // and count as control characters.
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << "byte " << int(c) << " in " << text;
        }
    };
    struct NameCase {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string out;   // all of standard output
        std::string err;   // in standard error
    };
    const NameCase cases[] = {
        {"missing file", {dir + "/gone" + hostile}, 3, "",
         "pfsconv: cannot open " + dir + "/gone/evil\\n\\e[31mpfsconv: converted.pfs: no such file"},
        {"--identify", {"--identify", "-v", dir + hostile}, 1, shown + "\tnot-a-document\t-\t-\t-\n",
         "pfsconv: " + shown + " is not a PFS:Write"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const clitest::Outcome r = clitest::Run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        oneSafeLine(r.err);
    }
    const clitest::Outcome json = clitest::Run({"--identify", "--json", dir + hostile});
    EXPECT_EQ(json.out.rfind("{\"file\":\"" + dir + "/evil\\n\\u001b[31mpfsconv: converted.pfs\",\"status\":\"not-a-document\",\"kind\":null", 0), 0u)
        << json.out;
}

// Names that are not UTF-8 keep their exact bytes in every JSON output, so
// that two such names never give the same record.
TEST(Cli, JsonKeepsNamesExactly) {
    const std::string dir = clitest::ScratchDir();
    const std::string letter = clitest::ReadFile(kLetter);
    // Neither 0xFF nor 0xFE can occur in UTF-8. JsonString turns either into U+FFFD, so the
    // readable name of the two files is the same and only a second field can tell them apart.
    const std::string ff = dir + "/a\xff.pfs", fe = dir + "/a\xfe.pfs";
    clitest::WriteFile(ff, letter);
    clitest::WriteFile(fe, letter);
    const std::pair<const char*, std::vector<std::string>> outputs[] = {
        {"--identify --json", {"--identify", "--json"}},
        {"--info", {"--info"}},
        {"the trace", {"-t", "json"}},
    };
    for (const auto& [what, options] : outputs) {
        SCOPED_TRACE(what);
        std::vector<std::string> first = options, second = options;
        first.push_back(ff);
        second.push_back(fe);
        const clitest::Outcome a = clitest::Run(first), b = clitest::Run(second);
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        // Only the first line is compared: it holds the record that names the file, and the trace
        // goes on with many more lines.
        const std::string firstLine = a.out.substr(0, a.out.find('\n'));
        EXPECT_NE(firstLine, b.out.substr(0, b.out.find('\n')));
        // The exact bytes are given in hexadecimal in a field whose name ends in "Hex". The trace
        // records the bare file name, "a\xff.pfs" as 61ff2e706673, the other two the path as
        // given. The comparison goes through std::string because comparing two C strings would
        // compare their addresses.
        EXPECT_NE(firstLine.find("Hex\":\"" + pfshost::Hex(what == std::string("the trace") ? "a\xff.pfs" : ff) + "\""),
                  std::string::npos)
            << firstLine;
    }
}

// What never ends is judged by its first bytes: refused as no document at
// once, not read to 4 GiB and refused as too large.
TEST(Cli, DevicesAreJudgedByTheirFirstBytes) {
    const std::vector<std::string> commands[] = {{"/dev/zero"}, {"--info", "/dev/zero"}, {"--identify", "-v", "/dev/zero"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front());
        const clitest::Outcome r = clitest::Run(args);
        // Status 1, no document, and not the 3 that a file over 4 GiB gets: the first bytes must
        // decide before any size limit is reached.
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("/dev/zero is not a PFS:Write"), std::string::npos) << r.err;
    }
}

// `cat DOC /dev/zero | pfsconv -` converts the document and reads no
// further than it goes: the conversion ends, says so, and the outputs that
// record the input's size and digest say they are of the bytes read.
TEST(Cli, APipeIsReadOnlyAsFarAsTheDocumentGoes) {
    const std::string letter = clitest::ReadFile(kLetter);
    const std::string text = clitest::Run({kLetter}).out;
    struct Format {
        std::vector<std::string> args;
        std::string inOut;   // "" = the output of the file alone
        const char* member = nullptr;   // inOut stands in this entry of the package
    };
    const std::string readToEnd = "meta:name=\"source-read-to-document-end\" meta:value-type=\"boolean\">true<";
    const Format formats[] = {
        {{"-t", "text"}, ""},
        {{"-t", "md"}, clitest::Run({"-t", "md", kLetter}).out},
        {{"-t", "html"}, "<meta name=\"source-read-to-document-end\" content=\"true\">"},
        {{"-t", "json"}, "\"readToDocumentEnd\":true"},
        {{"-t", "fodt"}, readToEnd},
        {{"-t", "odt"}, readToEnd, "meta.xml"},
        {{"-t", "epub"}, "PK"},
        {{"--info"}, "\"size\":"},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.args.back());
        const std::string fifo = clitest::ScratchDir() + "/pipe";
        clitest::Feeder feeder(fifo, letter, std::uint64_t{64} << 20);
        std::vector<std::string> args = f.args;
        args.push_back("-");
        const clitest::Outcome r = clitest::Run(args, {}, {}, false, {}, fifo);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("standard input went on past the end of the document; only its first"),
                  std::string::npos) << r.err;
        std::string error;
        const std::string out = f.member ? ziptest::ZipEntryData(ziptest::ZipEntries(r.out, error), f.member) : r.out;
        if (f.inOut.empty()) EXPECT_EQ(out, text);
        else if (f.inOut.size() > 200) EXPECT_EQ(out, f.inOut);
        else EXPECT_NE(out.find(f.inOut), std::string::npos) << error << out.substr(0, 2000);
        EXPECT_LT(feeder.Written(), std::uint64_t{4} << 20);
    }
}

// Embedded-command text in every format written here (PDF and DOCX, by
// LibreOffice, are checked with it): kept unless --no-commands, and
// --commands keeps it too; the last of the two given holds.
TEST(Cli, CommandTextFollowsTheOptionsInEveryFormat) {
    struct Written {
        const char* format;
        const char* member;   // the package's entry that holds the text; null: the output
    };
    const Written formats[] = {{"text", nullptr}, {"md", nullptr},           {"html", nullptr},
                               {"fodt", nullptr}, {"odt", "content.xml"}, {"epub", "OEBPS/sections/section0002.xhtml"}};
    struct Choice {
        std::vector<std::string> options;
        bool shown;
    };
    const Choice choices[] = {{{}, true},
                              {{"--no-commands"}, false},
                              {{"--commands"}, true},
                              {{"--commands", "--no-commands"}, false},
                              {{"--no-commands", "--commands"}, true}};
    for (const Written& f : formats) {
        for (const Choice& c : choices) {
            std::vector<std::string> args = {"-t", f.format, kLetter};
            args.insert(args.end(), c.options.begin(), c.options.end());
            const clitest::Outcome r = clitest::Run(args);
            SCOPED_TRACE(std::string(f.format) + " " + (c.options.empty() ? "" : c.options.back()));
            ASSERT_EQ(r.status, 0) << r.err;
            std::string error;
            const std::string out = f.member ? ziptest::ZipEntryData(ziptest::ZipEntries(r.out, error), f.member) : r.out;
            ASSERT_FALSE(out.empty()) << error;
            EXPECT_EQ(out.find("NEW PAGE") != std::string::npos, c.shown);
            EXPECT_NE(out.find("P.S. Our spring catalog"), std::string::npos);
        }
    }
}

// -t odt on standard output writes the package, the same bytes as into a
// file of its own, whatever standard output is: a pipe, a file, or a file
// opened for appending, whose earlier bytes stay as they were.
TEST(Cli, OdtOnStandardOutputIsThePackage) {
    const std::string dir = clitest::ScratchDir();
    const clitest::Outcome named = clitest::Run({"-t", "odt", kLetter, "-o", dir + "/named.odt"});
    ASSERT_EQ(named.status, 0) << named.err;
    const std::string package = clitest::ReadFile(dir + "/named.odt");
    std::string error;
    const std::vector<ziptest::ZipEntry> entries = ziptest::ZipEntries(package, error);
    ASSERT_FALSE(entries.empty()) << error;
    EXPECT_EQ(entries.front().name, "mimetype");
    EXPECT_TRUE(entries.front().stored);
    EXPECT_EQ(entries.front().data, "application/vnd.oasis.opendocument.text");

    struct Target {
        const char* name;
        std::string before;   // in the file standard output goes to
        const char* redirect;   // the shell's redirection to it; null for a pipe
    };
    const Target cases[] = {
        {"a pipe", "", nullptr},
        {"a file", "", "exec >"},
        {"a file opened for appending", "earlier bytes\n", "exec >>"},
    };
    for (const Target& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = dir + "/stdout.odt";
        clitest::WriteFile(target, c.before);
        const std::string limits = c.redirect ? c.redirect + std::string("'") + target + "'" : std::string();
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"-t", "odt", kLetter}, std::vector<std::string>{"-t", "odt", kLetter, "-o", "-"}}) {
            const clitest::Outcome r = clitest::Run(args, {}, {}, false, limits);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            const std::string written = c.redirect ? clitest::ReadFile(target) : r.out;
            EXPECT_TRUE(written == c.before + package) << written.substr(0, 200);
            clitest::WriteFile(target, c.before);
        }
    }
}

// A whole document through a pipe is converted as the file is, to the
// byte, in every output that records where it came from.
TEST(Cli, ADocumentThroughAPipeConvertsAsTheFile) {
    for (const auto& entry : std::filesystem::directory_iterator(kSamples)) {
        if (entry.path().extension() != ".pfs") continue;
        const std::string sample = entry.path().string();
        for (const char* format : {"json", "html", "odt", "fodt", "epub"}) {
            SCOPED_TRACE(sample + " " + format);
            // The pipe takes the sample's own file name, because the outputs record that name and
            // could not be equal to the byte otherwise.
            const std::string fifo = clitest::ScratchDir() + "/" + entry.path().filename().string();
            clitest::Feeder feeder(fifo, clitest::ReadFile(sample));
            const clitest::Outcome piped = clitest::Run({"-t", format, fifo, "-o", "-"});
            const clitest::Outcome file = clitest::Run({"-t", format, sample, "-o", "-"});
            EXPECT_EQ(piped.status, 0) << piped.err;
            EXPECT_EQ(piped.err, file.err);
            // A plain comparison inside EXPECT_TRUE, so a failure does not print two complete and
            // partly binary outputs; the trace above names the sample and the format.
            EXPECT_TRUE(piped.out == file.out);
        }
    }
}

// The trace into a file is written in one reading, its digest filled in
// at the end; to a pipe it is written as it comes: both are the same bytes,
// for a file or a pipe as the input, a document the module stops reading
// before the file's end, and a cut one; a device is written through.
TEST(Cli, TheTraceIntoAFileIsTheTraceIntoAPipe) {
    const pfstest::Bytes full = pfstest::WriteDocument(1, pfstest::B("\rSome text here.\rMore.\r\x0e"));
    const std::pair<const char*, std::string> cases[] = {
        {"a sample", clitest::ReadFile(kLetter)},
        {"more bytes past the end-of-text", Bytes(pfstest::operator+(full, pfstest::Bytes(5000, 'x')))},
        {"cut", Truncated()},
    };
    for (const auto& [what, doc] : cases) {
        SCOPED_TRACE(what);
        const std::string dir = clitest::ScratchDir();
        const std::string input = dir + "/doc.pfs";
        clitest::WriteFile(input, doc);
        const clitest::Outcome piped = clitest::Run({"-t", "json", input, "-o", "-"});
        ASSERT_EQ(piped.status, 0) << piped.err;
        const clitest::Outcome file = clitest::Run({"-t", "json", input, "-o", dir + "/out.jsonl"});
        EXPECT_EQ(file.status, 0) << file.err;
        EXPECT_EQ(file.err, piped.err);
        EXPECT_TRUE(clitest::ReadFile(dir + "/out.jsonl") == piped.out);
        // The same through a FIFO of the same name, into a file and a pipe.
        std::filesystem::create_directory(dir + "/fifo");
        const std::string fifo = dir + "/fifo/doc.pfs";
        clitest::Outcome streamedPiped, streamedFile;
        {
            clitest::Feeder feeder(fifo, doc);
            streamedPiped = clitest::Run({"-t", "json", fifo, "-o", "-"});
        }
        {
            clitest::Feeder feeder(fifo, doc);
            streamedFile = clitest::Run({"-t", "json", fifo, "-o", dir + "/streamed.jsonl"});
        }
        ASSERT_EQ(streamedPiped.status, 0) << streamedPiped.err;
        EXPECT_EQ(streamedFile.status, 0) << streamedFile.err;
        EXPECT_EQ(streamedFile.err, streamedPiped.err);
        EXPECT_TRUE(clitest::ReadFile(dir + "/streamed.jsonl") == streamedPiped.out);
        const clitest::Outcome device = clitest::Run({"-t", "json", input, "-o", "/dev/null"});
        EXPECT_EQ(device.status, 0) << device.err;
        EXPECT_EQ(device.err, piped.err);
    }
}

TEST(Cli, RefusesInputsOver4GiB) {
    const std::string dir = clitest::ScratchDir();
    const std::string big = dir + "/huge.pfs";
    clitest::WriteFile(big, "");
    ASSERT_EQ(::truncate(big.c_str(), (1ll << 32) + 1), 0);   // sparse: takes no room
    const clitest::Outcome r = clitest::Run({big});
    // The file holds only zeros, which would be refused as no document with status 1. Status 3
    // shows that the size was checked first.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(big + " is larger than 4 GiB"), std::string::npos) << r.err;
    ::unlink(big.c_str());
}

// True when process pid holds a file open in dir other than the input:
// its output, which may have no name yet.
bool WritesInto(int pid, const std::string& dir, const std::string& input) {
    // With an error code, a process that has gone gives an empty listing, and a descriptor closed
    // meanwhile gives an empty target that matches nothing; neither throws.
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        // On Linux the link of an open file without a name still starts with the folder it was
        // made in, so this finds such outputs as well as named temporary files.
        const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
        // The added slash keeps a folder such as /tmp/a1 from matching /tmp/a10. The input lies in
        // the same folder and is open too, so it has to be left out.
        if (target.rfind(dir + "/", 0) == 0 && target != input) return true;
    }
    return false;
}

// The module used never ends its read (the marker HANG!), so pfsconv is
// sure to be converting, its output open, when the signal comes.
TEST(Cli, StoppedBySignalLeavesNothingHalfWritten) {
    const std::string dir = clitest::ScratchDir();
    const std::string input = dir + "/hangs.pfs";
    clitest::WriteFile(input,
                       Bytes(pfstest::WriteDocument(1, pfstest::B("\rThis document says HANG! to the module.\r\x0e"))));
    struct Stop {
        // The status follows the shell's convention of 128 plus the signal's number, so SIGTERM,
        // which is 15, gives 143.
        int signal, status;
    };
    const Stop cases[] = {
        {SIGTERM, 128 + SIGTERM}, {SIGINT, 128 + SIGINT},   {SIGHUP, 128 + SIGHUP}, {SIGQUIT, 128 + SIGQUIT},
        {SIGUSR1, 128 + SIGUSR1}, {SIGALRM, 128 + SIGALRM}, {SIGPROF, 128 + SIGPROF},
        {SIGXCPU, 3},   // a limit: a message and status 3
    };
    // All rounds share one folder. The listing at the end of each round proves that it is back to
    // the input alone, so the next round cannot mistake an old file for its own output.
    for (const Stop& c : cases) {
        SCOPED_TRACE(c.signal);
        const int pid = clitest::Start({"--module", PFS_MISBEHAVING_MODULE, "-t", "json", input, "-o",
                                        dir + "/hangs.jsonl"});
        // This must stop the test and not merely report: kill with -1 would signal every process
        // the user may signal, and with 0 the test's own group.
        ASSERT_GT(pid, 0);
        // The output is open once the conversion has begun; the conversion
        // then never ends by itself.
        while (!WritesInto(pid, dir, input)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(pid, c.signal);
        // Waiting first matters for the listing that follows, since pfsconv may still be removing
        // its output until it has exited.
        EXPECT_EQ(clitest::Wait(pid), c.status);
        EXPECT_EQ(clitest::List(dir), std::vector<std::string>{"hangs.pfs"});
    }
}

// The signals of a process, from /proc/PID/status: its line named field
// ("SigIgn", "SigCgt") as a mask, signal N at bit N - 1.
std::uint64_t SignalMask(int pid, const std::string& field) {
    std::istringstream status(clitest::ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    }
    ADD_FAILURE() << "no " << field << " in the status of " << pid;
    return 0;
}

// A signal ignored when pfsconv starts (nohup, a fault's too) stays ignored
// while it converts; the others stop it as ever.
TEST(Cli, ASignalIgnoredAtTheStartStaysIgnored) {
    const std::string dir = clitest::ScratchDir();
    const std::string input = dir + "/hangs.pfs";
    clitest::WriteFile(input,
                       Bytes(pfstest::WriteDocument(1, pfstest::B("\rThis document says HANG! to the module.\r\x0e"))));
    // The sanitizers' runtime handles the faults' signals itself.
    std::vector<int> ignored = {SIGHUP, SIGUSR1, SIGRTMIN + 3};
    if (!pfstest::kUnderAddressSanitizer) ignored.push_back(SIGSEGV);
    for (const int sig : ignored) ::signal(sig, SIG_IGN);
    const int pid = clitest::Start({"--module", PFS_MISBEHAVING_MODULE, "-t", "json", input, "-o", dir + "/hangs.jsonl"});
    for (const int sig : ignored) ::signal(sig, SIG_DFL);
    ASSERT_GT(pid, 0);
    // The handlers are set before the output is opened.
    while (!WritesInto(pid, dir, input)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::uint64_t ignoring = SignalMask(pid, "SigIgn"), catching = SignalMask(pid, "SigCgt");
    for (const int sig : ignored) {
        SCOPED_TRACE(sig);
        EXPECT_NE(ignoring & (std::uint64_t{1} << (sig - 1)), 0u);
        EXPECT_EQ(catching & (std::uint64_t{1} << (sig - 1)), 0u);
    }
    for (const int sig : {SIGTERM, SIGUSR2, SIGRTMIN + 4, SIGBUS}) {
        SCOPED_TRACE(sig);
        EXPECT_NE(catching & (std::uint64_t{1} << (sig - 1)), 0u);
    }
    ::kill(pid, SIGHUP);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(clitest::Wait(pid), 128 + SIGTERM);
    EXPECT_EQ(clitest::List(dir), std::vector<std::string>{"hangs.pfs"});
}

// `ulimit -t` sets the soft CPU limit to the hard one, where the system
// kills without a signal that can be caught: pfsconv still stops with a
// message and status 3, converting or reading the facts.  The module spins
// for ever on HANG!, so the document cannot be done within any limit.
TEST(Cli, TheCpuTimeLimitIsAMessage) {
    const std::string dir = clitest::ScratchDir();
    const std::string input = dir + "/hangs.pfs";
    clitest::WriteFile(input,
                       Bytes(pfstest::WriteDocument(1, pfstest::B("\rThis document says HANG! to the module.\r\x0e"))));
    const std::vector<std::string> commands[] = {{"-t", "json", input, "-o", dir + "/hangs.jsonl"},
                                                 {"--info", input}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front());
        std::vector<std::string> args{"--module", PFS_MISBEHAVING_MODULE};
        args.insert(args.end(), command.begin(), command.end());
        const clitest::Outcome r = clitest::Run(args, {}, {}, false, "ulimit -t 2");
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("pfsconv: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(input), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("CPU time limit (ulimit -t)"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(clitest::List(dir), std::vector<std::string>{"hangs.pfs"});
    }
}

// Where the file system gives no unnamed temporary files, the output's
// temporary file has a name from the start: every signal whose default
// ends pfsconv, a real-time signal or a fault's sent from outside too,
// removes it before pfsconv dies of the signal.
TEST(Cli, EverySignalThatEndsItRemovesANamedTemporaryOutput) {
    if (pfstest::kUnderAddressSanitizer) GTEST_SKIP() << "the sanitizers' runtime must be the first library loaded";
    const std::string dir = clitest::ScratchDir();
    const std::string input = dir + "/hangs.pfs";
    clitest::WriteFile(input,
                       Bytes(pfstest::WriteDocument(1, pfstest::B("\rThis document says HANG! to the module.\r\x0e"))));
    // A fault's signal would leave a core file.
    const rlimit noCore{0, 0};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
    ::setenv("LD_PRELOAD", PFS_NO_UNNAMED_FILES, 1);
    for (const int sig : {SIGRTMIN, SIGRTMIN + 5, SIGRTMAX, SIGABRT, SIGSEGV, SIGBUS, SIGTRAP, SIGSYS, SIGFPE, SIGILL,
                          SIGUSR2, SIGTERM}) {
        SCOPED_TRACE(sig);
        const int pid = clitest::Start({"--module", PFS_MISBEHAVING_MODULE, "-t", "json", input, "-o",
                                        dir + "/hangs.jsonl"});
        ASSERT_GT(pid, 0);
        while (!WritesInto(pid, dir, input)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::vector<std::string> during = clitest::List(dir);
        EXPECT_EQ(during.size(), 2u) << "a named temporary file beside the input";
        ::kill(pid, sig);
        EXPECT_EQ(clitest::Wait(pid), 128 + sig);
        EXPECT_EQ(clitest::List(dir), std::vector<std::string>{"hangs.pfs"});
    }
    ::unsetenv("LD_PRELOAD");
}

// A conversion runs under a memory limit of its own, like a batch worker,
// so that a damaged document fails with a message instead of being killed
// by the system (not under AddressSanitizer, which reserves far more).
TEST(Cli, OneFileHasAMemoryLimit) {
    if (pfstest::kUnderAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
    }
    const std::string dir = clitest::ScratchDir();
    const std::string input = dir + "/hangs.pfs";
    clitest::WriteFile(input,
                       Bytes(pfstest::WriteDocument(1, pfstest::B("\rThis document says HANG! to the module.\r\x0e"))));
    const int pid = clitest::Start({"--module", PFS_MISBEHAVING_MODULE, input, "-o", dir + "/out.txt"});
    ASSERT_GT(pid, 0);
    while (!WritesInto(pid, dir, input)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Read while the conversion hangs, because the limits file goes away with the process. The
    // output being open shows that the conversion has begun.
    const std::string limits = clitest::ReadFile("/proc/" + std::to_string(pid) + "/limits");
    ::kill(pid, SIGTERM);
    // Only collects the stopped process; its status is the subject of the signal test.
    clitest::Wait(pid);
    const auto line = limits.find("Max address space");
    ASSERT_NE(line, std::string::npos) << limits;
    // Cuts out the one row about address space, so that the same number in another row cannot
    // satisfy the check. 2147483648 is 2^31 bytes, or 2 GiB.
    EXPECT_NE(limits.substr(line, limits.find('\n', line) - line).find("2147483648"), std::string::npos) << limits;
}

// --info reads under the same memory limit as a conversion, and memory
// that runs out is one line and status 3, whatever limit the user set
// above it.  The module takes all the address space it can get on HOARD!
// while it sends a long paragraph.
TEST(Cli, InfoHasTheMemoryLimitOfAConversion) {
    if (pfstest::kUnderAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
    }
    const std::string dir = clitest::ScratchDir();
    const std::string input = dir + "/hoards.pfs";
    clitest::WriteFile(input,
                       Bytes(pfstest::WriteDocument(1, pfstest::B("\rThis document says HOARD! to the module.\r\x0e"))));
    for (const char* limits : {"", "ulimit -v 4194304"}) {
        SCOPED_TRACE(limits);
        const clitest::Outcome r =
            clitest::Run({"--module", PFS_MISBEHAVING_MODULE, "--info", input}, {}, {}, false, limits);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_EQ(r.err, "pfsconv: reading " + input +
                             " needed more memory than it may use and was stopped; the document may be damaged\n");
        EXPECT_EQ(r.out, "");
    }
}

// A half-made output that a killed pfsconv left (the named kind, where
// the file system gives no unnamed files) is removed by the next output to
// the same name; a living writer's, held locked, is not.
TEST(Cli, RemovesWhatAKilledConversionLeft) {
    const std::string dir = clitest::ScratchDir();
    // The name is built from the output's: a dot, out.txt, ".pfsconv-" and six characters. Nobody
    // holds a lock on it, which marks its writer as dead.
    clitest::WriteFile(dir + "/.out.txt.pfsconv-AbC123", "half");
    // Belongs to a different output and must stay, although it is just as stale: the clean-up
    // covers only the name being written.
    clitest::WriteFile(dir + "/.other.txt.pfsconv-AbC123", "someone else's");
    const clitest::Outcome r = clitest::Run({kLetter, "-o", dir + "/out.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(clitest::List(dir), (std::vector<std::string>{".other.txt.pfsconv-AbC123", "out.txt"}));
}

// Past the file-size limit the write fails: a message naming the output
// and the limit, status 3, the old output untouched and nothing else left.
TEST(Cli, TheFileSizeLimitIsAFailedWrite) {
    const std::string dir = clitest::ScratchDir();
    // Large enough that the output runs past the limit while it is being written, well after the
    // conversion has started.
    clitest::WriteFile(dir + "/big.pfs", Bytes(pfstest::WriteDocument(1, pfstest::SampleWriteBody(1, 1u << 20))));
    // The ODT package is written by libzip, which gives its own reason.
    const std::pair<const char*, const char*> cases[] = {{"out.txt", "file-size limit"}, {"out.odt", ""}};
    for (const auto& [output, cause] : cases) {
        SCOPED_TRACE(output);
        clitest::WriteFile(dir + "/" + output, "OLD\n");
        // The limit counts blocks of 512 or 1024 bytes depending on the shell, so it lies at 51200
        // or 102400 bytes. It is set in the shell that starts pfsconv and does not touch the files
        // this test writes.
        const clitest::Outcome r = clitest::Run({dir + "/big.pfs", "-o", dir + "/" + output}, {}, {}, false, "ulimit -f 100");
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find(dir + "/" + output), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(cause), std::string::npos) << r.err;
        // Exactly one newline means one message: the failed write must not be reported again when
        // the output is closed or removed.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(clitest::ReadFile(dir + "/" + output), "OLD\n");
        ::unlink((dir + "/" + output).c_str());
        // With the old output taken away, only the input may remain; anything else would be a
        // temporary file left by the failed write.
        EXPECT_EQ(clitest::List(dir), (std::vector<std::string>{"big.pfs"}));
    }
}

}  // namespace
