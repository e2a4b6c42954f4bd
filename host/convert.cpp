/*
 * Converts one opened input into text, markup, a JSON trace, an office document or a filled model,
 * and decides how the result reaches its destination. The input's leading bytes give its kind; a
 * loaded filter module then sends events through a ParagraphAssembler to a writer, or into a
 * Document that is written once the stream has ended. Regular files are built as a temporary file
 * beside the target and renamed over it after success, while devices, pipes and standard output
 * are written directly. A process-wide slot table names the temporary files so that a signal
 * handler can remove them.
 */
#include "convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>

#include "assembler.h"
#include "charset.h"
#include "hostfile.h"
#include "module.h"
#include "odt_writer.h"
#include "office.h"
#include "printable.h"
#include "stream.h"
#include "writers.h"

namespace pfshost {

namespace {

// Reaches past byte 641, the later of the two signature places NotADocumentMessage names, with 11
// bytes to spare from there on.
constexpr std::size_t kIdentifyBytes = 652;

struct FormatName_ {
    std::string_view name;
    Format format;
};
// ParseFormat lowers the name it is given but not these, so an entry must be in lower case to
// match. The same table serves format names and, through FormatFromFileName, file extensions.
constexpr FormatName_ kFormatNames[] = {
    {"text", Format::Text}, {"txt", Format::Text},       {"markdown", Format::Markdown},
    {"md", Format::Markdown}, {"html", Format::Html},    {"htm", Format::Html},
    {"json", Format::Json}, {"jsonl", Format::Json},     {"odt", Format::Odt},
    {"fodt", Format::Fodt}, {"pdf", Format::Pdf},         {"docx", Format::Docx},
};

// Changes A to Z only, whatever the locale; bytes of other characters pass through as they are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

// Trailing slashes are dropped first, so "docs/old/" gives "old" rather than an empty name.
std::string BaseName(const std::string& path) {
    if (path == "-") return "-";
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// "a.txt" gives ".", "/a.txt" gives "/" and "docs/a.txt" gives "docs", so that the temporary file
// ConvertFileTo names from this lies in the target's own folder.
std::string DirName(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NotADocumentMessage(const std::string& name) {
    return name + " is not a PFS:Write, Professional Write, IBM Writing Assistant or First Choice "
                  "document (none of their signatures stands at byte 9 or 641); check that it is "
                  "one of these documents";
}

// Answers nullopt both for a failed read and for bytes of no known kind, so callers must ask
// in.Failed() before they take it to mean the wrong sort of file. A file shorter than the prefix
// is judged by the n bytes it has.
std::optional<Identification> IdentifySource(InputSource& in) {
    std::uint8_t prefix[kIdentifyBytes] = {};
    const std::int64_t n = in.ReadAt(0, prefix, sizeof prefix);
    if (n < 0) return std::nullopt;
    return IdentifyBytes(std::span<const std::uint8_t>(prefix, static_cast<std::size_t>(n)));
}

// A ParagraphSink that drops everything (the JSON trace needs only counts).
class NullParagraphs final : public ParagraphSink {
public:
    void Put(Block, Paragraph&&) override {}
};

// Converts an opened input; writes to out.
ConvertResult ConvertSource(InputSource& in, const std::string& name, std::ostream& out,
                            const ConvertOptions& options, Document* model,
                            const std::string& outputName = "the output") {
    // The returns ahead of the writers' making leave out untouched. A later failure may leave
    // partial output there, which is why ConvertFileTo hands over a temporary file for a regular
    // target.
    ConvertResult r;
    // Two names are kept apart: shown goes into the document's facts as it is, named has passed
    // through PrintableName and goes into messages.
    const std::string shown = options.displayName.empty() ? BaseName(name) : options.displayName;
    const std::string named = PrintableName(name);   // in messages
    r.kind = IdentifySource(in);
    // Asked before the missing kind: an input that could not be read has no kind either, and would
    // be reported as no document.
    if (in.Failed()) {
        r.status = Status::InputError;
        r.message = in.Error();
        r.kind.reset();
        return r;
    }
    if (!r.kind) {
        r.status = Status::NotADocument;
        r.message = NotADocumentMessage(named);
        return r;
    }
    CodePage codePage;
    std::string error;
    if (!codePage.Open(options.encoding, error)) {
        r.status = Status::InputError;
        r.message = "cannot decode " + named + ": " + error;
        return r;
    }
    auto module = LoadModule(options.modulePath, error);
    if (!module) {
        r.status = Status::ModuleError;
        r.message = "cannot convert " + named + ": " + error;
        return r;
    }

    // A reference into r, so what is set here and after the stream reaches the caller as well as
    // the paragraph sink's Begin and End.
    DocumentFacts& facts = r.facts;
    facts.fileName = shown;
    facts.kindName = r.kind->kindName;
    facts.typeId = r.kind->typeId;
    facts.docType = r.kind->docType;
    facts.firstChoiceVersion = r.kind->firstChoiceVersion;
    facts.encoding = codePage.Name();
    facts.fileSize = in.Size();

    // With a model to fill nothing is written; ODT is written from the model.
    const bool modelOnly = model != nullptr;
    const Format format = options.format;
    // PDF and DOCX are made from an ODT package, so office implies odt and both need a model. Docx
    // sets office and odt and fills localModel; Html sets none of the three flags and gets a
    // writer; a caller's model turns all three off, whatever the format.
    const bool office = !modelOnly && (format == Format::Pdf || format == Format::Docx);
    const bool odt = !modelOnly && (format == Format::Odt || format == Format::Fodt || office);
    const bool json = !modelOnly && format == Format::Json;
    Document localModel;
    Document* doc = modelOnly ? model : odt ? &localModel : nullptr;
    std::unique_ptr<ParagraphSink> writer;
    NullParagraphs none;
    std::unique_ptr<DocumentBuilder> builder;
    // Stays in place for JSON, which has neither model nor writer: the assembler still has to run,
    // since the warnings below rest on its counts.
    ParagraphSink* paragraphs = &none;
    if (!modelOnly) {
        switch (format) {
        case Format::Text: writer = MakeTextWriter(out, options); break;
        case Format::Markdown: writer = MakeMarkdownWriter(out, options); break;
        case Format::Html: writer = MakeHtmlWriter(out, options); break;
        default: break;
        }
    }
    if (doc) {
        builder = std::make_unique<DocumentBuilder>(*doc);
        paragraphs = builder.get();
    } else if (writer) {
        paragraphs = writer.get();
    }

    ParagraphAssembler assembler(codePage, *paragraphs, facts);
    assembler.SetSpacingFromText(facts.docType == 4 || facts.docType == 5);
    // The trace, whose tables take a while to make, only when it is written.
    std::optional<JsonTraceWriter> trace;
    // Declared outside the if below because events keeps pointing at the tee until RunStream has
    // returned.
    std::optional<TeeSink> tee;
    EventSink* events = &assembler;
    if (json) {
        trace.emplace(out, codePage, facts);
        tee.emplace(*trace, assembler);
        events = &*tee;
    }

    // Begin comes before the stream, when callbacks and truncated are not yet known; a sink that
    // needs those has to wait for End.
    paragraphs->Begin(facts);
    const StreamOutcome outcome = RunStream(*module, in, static_cast<std::int16_t>(r.kind->typeId), *events);
    // The outcome is checked from the earliest cause to the latest: a module that did not start, a
    // failed read, a document the module refused, then an error while converting. A later test
    // placed first would blame the wrong thing.
    if (!outcome.started) {
        r.status = Status::ModuleError;
        r.message = "cannot convert " + named + ": " + outcome.error;
        return r;
    }
    // A read that failed made the module meet the end of the file there:
    // the failure, not what the module made of it, is the cause.
    if (in.Failed()) {
        r.status = Status::InputError;
        r.message = in.Error();
        return r;
    }
    if (!outcome.opened) {
        r.status = Status::NotADocument;
        r.message = "the filter module (" + PrintableName(module->path) + ") does not recognise " + named +
                    " as " + r.kind->kindName + " although its signature says so; the file may be damaged";
        return r;
    }
    if (!outcome.error.empty()) {
        r.status = Status::OutputError;
        r.message = "converting " + named + " failed: " + outcome.error;
        return r;
    }
    assembler.Finish();
    facts.callbacks = outcome.callbacks;
    // This and the two checks after it only add warnings and leave r.status alone, so a truncated
    // or damaged document still yields its output. They stand before the trace is closed because
    // Close is handed the warnings.
    facts.truncated = !outcome.endsWithEndOfText;
    if (facts.truncated) {
        r.warnings.push_back(named + " looks truncated: its text does not end with the end-of-text byte "
                                    "0x0E; everything up to the end of the file was converted, but the "
                                    "end of the document may be missing");
    }
    if (assembler.badCharacters() > 0) {
        r.warnings.push_back(named + " looks damaged: " + std::to_string(assembler.badCharacters()) +
                             " character(s) lay past the end of the file and were left out");
    }
    if (!outcome.endSeen) {
        r.warnings.push_back(named + ": the filter module (" + PrintableName(module->path) +
                             ") stopped without signalling the end of the document; the output may be "
                             "incomplete (is the module finished?)");
    }

    // An allocation failure thrown in here is a std::exception too and ends as the OutputError
    // below; one thrown elsewhere in the conversion travels on to ConvertFile's own handler.
    try {
        if (trace) trace->Close(facts, r.warnings);
        paragraphs->End(facts);
        // The model is written only after End, once the builder has been given the whole document.
        if (odt && !office) WriteOdt(*doc, out, format == Format::Fodt, options);
        if (office) {
            // The ODT package is an intermediate kept in memory: out receives nothing until
            // ConvertWithOffice has succeeded, so a failure there leaves no partial PDF or DOCX.
            std::ostringstream package;
            WriteOdt(*doc, package, false, options);
            const OfficeOutcome converted = ConvertWithOffice(package.str(), format);
            if (!converted.ok) {
                r.status = Status::OutputError;
                r.message = "cannot write " + std::string(FormatName(format)) + " for " + named + ": " +
                            converted.error;
                return r;
            }
            out.write(converted.bytes.data(), static_cast<std::streamsize>(converted.bytes.size()));
        }
    } catch (const std::exception& e) {
        r.status = Status::OutputError;
        r.message = "cannot write " + std::string(FormatName(format)) + " for " + named + ": " + e.what();
        return r;
    }
    // Buffered bytes can fail as late as this, on a full disk for instance, so the stream is
    // flushed before its state is tested.
    out.flush();
    if (!out) {
        r.status = Status::OutputError;
        r.message = "writing " + PrintableName(outputName) + " (converting " + named +
                    ") failed; check that the disk or device is not full and accepts writing";
        return r;
    }
    return r;
}

// umask() answers the old mask only while setting a new one, so the mask is set to 0 and put back
// at once. This happens on the first call alone; a later change of the process's mask is not seen.
// A mask of 022 gives 0666 & ~022 = 0644.
mode_t CreationMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

std::string Errno(int e) { return std::strerror(e); }

}  // namespace

std::optional<Format> ParseFormat(std::string_view name) {
    const std::string n = Lower(name);
    for (const auto& f : kFormatNames)
        if (f.name == n) return f.format;
    return std::nullopt;
}

std::optional<Format> FormatFromFileName(std::string_view path) {
    const std::string base = BaseName(std::string(path));
    const auto dot = base.rfind('.');
    // A name without an extension, or whose only dot leads it, means text: "letter" and ".letter"
    // both do. "letter.xyz" and "letter." give nullopt instead, and the caller decides what an
    // unknown extension means.
    if (dot == std::string::npos || dot == 0) return Format::Text;
    const std::string ext = Lower(base.substr(dot + 1));
    return ParseFormat(ext);
}

std::string_view FormatName(Format f) {
    switch (f) {
    case Format::Text: return "text";
    case Format::Markdown: return "markdown";
    case Format::Html: return "html";
    case Format::Json: return "json";
    case Format::Odt: return "odt";
    case Format::Fodt: return "fodt";
    case Format::Pdf: return "pdf";
    case Format::Docx: return "docx";
    }
    // Reached only by a value outside the enumeration. With no default label in the switch,
    // compilers can warn when a new format is missing here.
    return "text";
}

// Each extension without its dot is also a name in kFormatNames, so FormatFromFileName leads back
// to the same format (".jsonl" to Json). A new format needs its entry in both places.
std::string_view FormatExtension(Format f) {
    switch (f) {
    case Format::Text: return ".txt";
    case Format::Markdown: return ".md";
    case Format::Html: return ".html";
    case Format::Json: return ".jsonl";
    case Format::Odt: return ".odt";
    case Format::Fodt: return ".fodt";
    case Format::Pdf: return ".pdf";
    case Format::Docx: return ".docx";
    }
    return ".txt";
}

// 1 says the input is the wrong sort of file, 3 that something failed while handling it; scripts
// can tell the two apart.
int ExitStatus(Status s) {
    switch (s) {
    case Status::Converted: return 0;
    case Status::NotADocument: return 1;
    case Status::InputError:
    case Status::OutputError:
    case Status::ModuleError: return 3;
    }
    return 3;
}

// Looks at the signature only and loads no filter module, so a file identified here may still be
// refused when it is converted.
IdentifyResult IdentifyFile(const std::string& path) {
    IdentifyResult r;
    OpenedInput in = OpenInput(path);
    const std::string name = path == "-" ? "standard input" : PrintableName(path);
    if (!in.source) {
        r.status = in.notADocument ? Status::NotADocument : Status::InputError;
        r.message = in.error;
        return r;
    }
    r.kind = IdentifySource(*in.source);
    if (in.source->Failed()) {
        r.status = Status::InputError;
        r.message = in.source->Error();
        r.kind.reset();
    } else if (!r.kind) {
        r.status = Status::NotADocument;
        r.message = NotADocumentMessage(name);
    }
    return r;
}

ConvertResult ConvertBytes(std::span<const std::uint8_t> bytes, const std::string& name, std::ostream& out,
                           const ConvertOptions& options) {
    if (bytes.empty()) {
        ConvertResult r;
        r.status = Status::NotADocument;
        r.message = PrintableName(name) + " is empty (0 bytes); it is not a document";
        return r;
    }
    if (bytes.size() > kMaxInputSize) {
        ConvertResult r;
        r.status = Status::InputError;
        r.message = PrintableName(name) + " is larger than 4 GiB; documents of these kinds are far smaller";
        return r;
    }
    MemoryInput in(bytes);
    return ConvertSource(in, name, out, options, nullptr);
}

// Runs the same path as a conversion but with a model, which takes the place of a writer. After a
// failure document may be partly filled, so the result's status has to be checked before it is
// used.
ConvertResult ReadDocument(std::span<const std::uint8_t> bytes, const std::string& name,
                           const ConvertOptions& options, Document& document) {
    if (bytes.empty()) {
        ConvertResult r;
        r.status = Status::NotADocument;
        r.message = PrintableName(name) + " is empty (0 bytes); it is not a document";
        return r;
    }
    MemoryInput in(bytes);
    // ConvertSource needs a stream even though it writes nothing when given a model; this one
    // stays empty and passes the final flush test.
    std::ostringstream unused;
    return ConvertSource(in, name, unused, options, &document);
}

namespace {

// Temporary outputs that exist right now, for RemovePendingOutputs, which a
// signal handler may call: fixed slots, each free (0), being filled (1) or
// naming a file (2).
constexpr int kPendingSlots = 64;
constexpr std::size_t kPendingPathMax = 4096;
// Static storage starts as zeros, so every slot is free before the first Create. Fixed arrays are
// used because a signal handler may neither allocate memory nor wait for a lock.
char gPendingPath[kPendingSlots][kPendingPathMax];
std::atomic<int> gPendingState[kPendingSlots];

// Owns at most one slot, and frees the slot without deleting the file. Copying is ruled out
// because a second owner would free the slot again, perhaps after another output had taken it.
class PendingOutput {
public:
    PendingOutput() = default;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput() { Release(); }

    // Makes the temporary file with mkstemp from templ (a name ending in
    // XXXXXX, with its NUL), written straight into a slot that already
    // counts as naming a file, so that a signal at any moment finds the
    // file once it exists (before, the name matches no file, and removing
    // it does nothing).  The name made is copied back into templ.
    // Answers what mkstemp answers.
    int Create(std::vector<char>& templ) {
        const std::size_t size = templ.size();
        // size counts the NUL, so a path of up to 4095 characters fits. A longer one, or a moment
        // when all 64 slots are taken, falls through to the plain mkstemp at the end.
        if (size <= kPendingPathMax) {
            for (int i = 0; i < kPendingSlots; ++i) {
                // Set anew for each slot, because a failed exchange overwrites it with the state
                // it found.
                int expected = 0;
                // Going from 0 to 1 in one atomic step gives the slot to a single thread.
                // RemovePendingOutputs passes over state 1, so it never reads a name that is still
                // being copied in.
                if (!gPendingState[i].compare_exchange_strong(expected, 1)) continue;
                std::memcpy(gPendingPath[i], templ.data(), size);
                gPendingState[i].store(2);
                const int fd = ::mkstemp(gPendingPath[i]);
                if (fd < 0) {
                    // Freed by hand: slot_ is not set yet, so Release would not know of this slot.
                    gPendingState[i].store(0);
                    return fd;
                }
                std::memcpy(templ.data(), gPendingPath[i], size);
                slot_ = i;
                return fd;
            }
        }
        return ::mkstemp(templ.data());  // not removable on a signal; still removed on failure
    }
    void Release() {
        if (slot_ >= 0) gPendingState[slot_].store(0);
        slot_ = -1;
    }

private:
    int slot_ = -1;
};

// ConvertFile's work; pending holds the temporary output while it may exist.
ConvertResult ConvertFileTo(const std::string& input, const std::string& output, const ConvertOptions& options,
                            std::string& pending) {
    ConvertResult r;
    OpenedInput in = OpenInput(input);
    const std::string name = input == "-" ? "standard input" : input;
    if (!in.source) {
        r.status = in.notADocument ? Status::NotADocument : Status::InputError;
        r.message = in.error;
        return r;
    }
    ConvertOptions o = options;
    if (o.displayName.empty()) o.displayName = input == "-" ? "standard input" : BaseName(input);

    const std::string shownOutput = PrintableName(output);   // in messages
    // Standard output receives the document as it is made; what was written before a failure
    // cannot be taken back.
    if (output.empty() || output == "-") {
        return ConvertSource(*in.source, name, std::cout, o, nullptr, "standard output");
    }

    // The output: refuse a folder and the input itself, then write beside it.
    // A symbolic link is followed, so that the file it names is replaced.
    std::string target = output;
    struct stat ost {};
    const bool replacing = ::stat(output.c_str(), &ost) == 0;
    if (replacing) {
        // With a null second argument realpath allocates its answer, which has to be freed here.
        // If it fails, target keeps the name as given.
        if (char* real = ::realpath(output.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
        if (S_ISDIR(ost.st_mode)) {
            r.status = Status::OutputError;
            r.message = "cannot write " + shownOutput + ": it is a folder; give a file name for the output";
            return r;
        }
        struct stat ist {};
        // Device and inode are compared rather than names, so "./a.doc", a hard link or a symbolic
        // link to the input is caught as well. Without this the final rename would put the output
        // in the document's place.
        if (input != "-" && ::stat(input.c_str(), &ist) == 0 && ist.st_dev == ost.st_dev && ist.st_ino == ost.st_ino) {
            r.status = Status::OutputError;
            r.message = "cannot write " + shownOutput +
                        ": it is the input document itself; choose another output name";
            return r;
        }
        // A device or a pipe (/dev/null, /dev/full, a FIFO) is written in
        // place: renaming a finished file over it would replace the device
        // itself.
        if (!S_ISREG(ost.st_mode)) {
            std::ofstream device(output, std::ios::binary);
            if (!device) {
                r.status = Status::OutputError;
                r.message = "cannot write " + shownOutput + ": " + Errno(errno) + "; choose another output";
                return r;
            }
            r = ConvertSource(*in.source, name, device, o, nullptr, output);
            if (r.Ok()) {
                device.close();
                if (!device) {
                    r.status = Status::OutputError;
                    r.message = "writing " + shownOutput + " failed; check that the disk is not full";
                }
            }
            return r;
        }
    }
    const std::string dir = DirName(target);
    // The temporary file shares the target's folder because rename cannot cross file systems. For
    // "/docs/a.txt" the template is "/docs/.a.txt.pfsconv-XXXXXX".
    std::string tmp = dir + "/." + BaseName(target) + ".pfsconv-XXXXXX";
    std::vector<char> templ(tmp.begin(), tmp.end());
    templ.push_back('\0');
    pending.reserve(templ.size());  // so that noting the file below cannot fail
    // Holds its slot until this function is left, after the unlink or rename below, so a signal
    // finds the name for as long as the file bears it.
    PendingOutput interruptible;
    const int fd = interruptible.Create(templ);
    if (fd < 0) {
        // Saved first, since the stat below may overwrite errno.
        const int e = errno;
        r.status = Status::OutputError;
        struct stat dst {};
        // dst is meaningful only when this succeeds. The first branch takes each ENOENT or ENOTDIR
        // where it did not, so the S_ISDIR test after it reads a filled structure.
        const bool dirExists = ::stat(dir.c_str(), &dst) == 0;
        if ((e == ENOENT || e == ENOTDIR) && !dirExists) {
            r.message = "cannot write " + shownOutput + ": the folder " + PrintableName(dir) +
                        " does not exist; create it or choose another output";
        } else if ((e == ENOENT || e == ENOTDIR) && !S_ISDIR(dst.st_mode)) {
            r.message = "cannot write " + shownOutput + ": " + PrintableName(dir) +
                        " is not a folder; choose another output";
        } else if (e == ENOENT) {
            r.message = "cannot write " + shownOutput + ": the folder " + PrintableName(dir) +
                        " does not let files be made in it (" + Errno(e) +
                        "); choose another output";
        } else if (e == EACCES || e == EPERM || e == EROFS) {
            r.message = "cannot write " + shownOutput + ": " + Errno(e) + " in the folder " + PrintableName(dir) +
                        "; choose another output or change the folder's permissions";
        } else {
            r.message = "cannot write " + shownOutput + ": " + Errno(e) + "; choose another output";
        }
        return r;
    }
    tmp.assign(templ.data());
    pending = tmp;
    // A replaced file keeps its permissions; a new one gets the usual ones.
    ::fchmod(fd, replacing ? (ost.st_mode & 07777) : CreationMode());
    ::close(fd);
    {
        // A standard stream cannot adopt mkstemp's descriptor, so the file is opened again by its
        // name. The enclosing block ends the stream before the file is removed or renamed.
        std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
        // One way to get here is a write-protected target: the temporary file already carries its
        // mode, say 0444, which refuses an ordinary process.
        if (!file) {
            ::unlink(tmp.c_str());
            r.status = Status::OutputError;
            r.message = "cannot write " + shownOutput + ": the temporary file " + PrintableName(tmp) +
                        " cannot be opened; choose another output";
            return r;
        }
        r = ConvertSource(*in.source, name, file, o, nullptr, output);
        if (r.Ok()) {
            // Closing can still bring a write error to light, and this is the last chance to see
            // one before the old file is replaced.
            file.close();
            if (!file) {
                r.status = Status::OutputError;
                r.message = "writing " + shownOutput + " failed; check that the disk is not full";
            }
        }
    }
    if (!r.Ok()) {
        ::unlink(tmp.c_str());
        return r;
    }
    // rename swaps the file in one step: another process opening the target sees the old document
    // or the finished new one, never a part. Up to here a failure leaves an existing target as it
    // was.
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        r.status = Status::OutputError;
        r.message = "cannot put the finished output in place as " + shownOutput + ": " + Errno(e) +
                    "; choose another output";
    }
    return r;
}

}  // namespace

ConvertResult ConvertFile(const std::string& input, const std::string& output, const ConvertOptions& options) {
    // Lives outside the try so that the temporary file's name survives the unwinding and the
    // handler can still remove it.
    std::string pending;
    try {
        return ConvertFileTo(input, output, options, pending);
    } catch (const std::bad_alloc&) {
        // Out of memory: no half-written output stays behind.
        if (!pending.empty()) ::unlink(pending.c_str());
        ConvertResult r;
        r.status = Status::OutputError;
        r.message = "converting " + PrintableName(input) + " ran out of memory; nothing was written";
        return r;
    }
}

void RemovePendingOutputs() noexcept {
    for (int i = 0; i < kPendingSlots; ++i) {
        // Atomic loads and unlink are all this uses, as a signal handler requires. The slots keep
        // their states; freeing them stays with their owners.
        if (gPendingState[i].load() == 2) ::unlink(gPendingPath[i]);
    }
}

std::vector<std::string> AvailableEncodings() { return DosCodePages(); }

ModuleInfo DescribeModule(const std::string& modulePath) {
    ModuleInfo info;
    // A failed load leaves its reason in info.message, and the other fields keep their defaults.
    auto m = LoadModule(modulePath, info.message);
    if (!m) return info;
    info.found = true;
    info.path = m->path;
    info.interfaceVersion = m->interfaceVersion;
    char date[12] = {}, time[9] = {};
    // strnlen bounds the copy in case the module fills the buffer without a NUL. An answer other
    // than 1 leaves the field unset without making the call fail.
    if (m->getInfo(date, VW_INFO_BUILD_DATE) == 1) info.buildDate.assign(date, strnlen(date, sizeof date));
    if (m->getInfo(time, VW_INFO_BUILD_TIME) == 1) info.buildTime.assign(time, strnlen(time, sizeof time));
    return info;
}

}  // namespace pfshost
