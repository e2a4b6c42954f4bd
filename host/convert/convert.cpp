// Converting an opened input: identifying it, driving the module and
// writing the chosen format (or filling a model).
#include "host/convert/conversion.h"

#include <iostream>
#include <new>
#include <sstream>

#include "host/document/assembler.h"
#include "host/vocabulary/charset.h"
#include "host/input/digest_input.h"
#include "host/writers/epub/epub_writer.h"
#include "host/input/identify.h"
#include "host/document/lost_features.h"
#include "host/base/messages.h"
#include "host/driver/module.h"
#include "host/writers/odf/odt_writer.h"
#include "host/office/office.h"
#include "host/base/paths.h"
#include "host/base/printable.h"
#include "host/driver/stream.h"
#include "host/writers/writers.h"

namespace pfshost {

namespace {

// A ParagraphSink that drops everything (the JSON trace needs only counts).
class NullParagraphs final : public ParagraphSink {
public:
    void Put(Block, IncomingParagraph&) override {}
};

}  // namespace

ConvertResult ConvertSource(InputSource& in, const std::string& name, std::ostream& out,
                            const ConvertOptions& options, ParagraphSink* model, const std::string& outputName) {
    ConvertResult r;
    const std::string shown = options.displayName.empty() ? BaseName(name) : options.displayName;
    const std::string named = PrintableName(name);   // in messages
    r.kind = IdentifySource(in);
    if (in.Failed()) {
        r.status = Status::InputError;
        r.message = in.Error();
        r.kind.reset();
        return r;
    }
    if (!r.kind) {
        r.status = Status::NotADocument;
        r.message = NotADocumentMessage(name);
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

    DocumentFacts& facts = r.facts;
    facts.fileName = shown;
    facts.kindName = r.kind->kindName;
    facts.typeId = r.kind->typeId;
    facts.kind = r.kind->kind;
    facts.docType = r.kind->docType;
    facts.firstChoiceVersion = r.kind->firstChoiceVersion;
    facts.encoding = codePage.Name();

    // With a sink for the paragraphs nothing is written.
    const bool modelOnly = model != nullptr;
    const Format format = options.format;
    // PDF and DOCX are written by LibreOffice from the ODT, as for odt.
    const bool office = !modelOnly && (format == Format::Pdf || format == Format::Docx);
    const bool odt = !modelOnly && (format == Format::Odt || format == Format::Fodt);
    const bool json = !modelOnly && format == Format::Json;
    const bool html = !modelOnly && format == Format::Html;
    const bool epub = !modelOnly && format == Format::Epub;
    // Whether a reading of the module went wrong; r says how.
    auto failed = [&](const StreamOutcome& outcome) {
        // Memory that ran out is no fault of the output: the callers say
        // it as such (and a batch as its memory limit).
        if (outcome.outOfMemory) throw std::bad_alloc();
        if (!outcome.started) {
            r.status = Status::ModuleError;
            r.message = "cannot convert " + named + ": " + outcome.error;
            return true;
        }
        // A read that failed made the module meet the end of the file
        // there: the failure, not what the module made of it, is the cause.
        in.CheckUnchanged();
        if (in.Failed()) {
            r.status = Status::InputError;
            r.message = in.Error();
            return true;
        }
        if (!outcome.opened) {
            r.status = Status::NotADocument;
            r.message = "the filter module (" + PrintableName(module->path) + ") does not recognise " + named +
                        " as " + r.kind->kindName + " although its signature says so; the file may be damaged";
            return true;
        }
        if (!outcome.error.empty()) {
            r.status = Status::OutputError;
            r.message = "converting " + named + " into " + PrintableName(outputName) + " failed: " + outcome.error;
            return true;
        }
        return false;
    };
    auto writeFailed = [&](const std::exception& e) {
        r.status = Status::OutputError;
        r.message = "cannot write " + PrintableName(outputName) + " (" + std::string(FormatName(format)) +
                    ", converting " + named + "): " + e.what();
        return r;
    };

    const auto typeId = static_cast<std::int16_t>(r.kind->typeId);
    const bool spacingFromText = IsProfessionalWrite(facts.kind);

    // A pipe or a device is read only as far as the document goes.  The
    // outputs that record the input's size and digest learn first where
    // that is, by a reading that only pulls bytes; the others stop where
    // the conversion does.  Either way one byte more tells whether the
    // input went on.
    const bool recordsInput = modelOnly || odt || json || html || epub || office;
    bool cutShort = false;
    auto stopReading = [&] {
        cutShort = in.StopReading();
        if (!in.Failed()) return false;
        r.status = Status::InputError;
        r.message = in.Error();
        return true;
    };
    if (in.Streamed() && recordsInput) {
        EventSink nothing;
        if (failed(RunStream(*module, in, typeId, nothing)) || stopReading()) return r;
    }
    facts.fileSize = in.Size();
    facts.readToDocumentEnd = cutShort;
    // The outputs that record their provenance carry the input's digest.
    if (odt || json || html || epub || office) {
        facts.sha256 = options.sourceSha256.empty() ? Sha256Of(in) : options.sourceSha256;
        if (in.Failed()) {
            r.status = Status::InputError;
            r.message = in.Error();
            return r;
        }
    }

    // ODT and HTML say before the text what only a whole reading tells
    // (the styles, whether the document is truncated): a first reading
    // finds it.
    const bool odf = odt || office;
    std::optional<OdfSurvey> survey;
    if (odf || html) {
        DocumentFacts first = facts;
        NullParagraphs none;
        if (odf) survey.emplace(options);
        ParagraphSink& sink = odf ? static_cast<ParagraphSink&>(*survey) : none;
        ParagraphAssembler surveyor(codePage, sink, first);
        surveyor.SetSpacingFromText(spacingFromText);
        EventSink nothing;
        sink.Begin(first);
        const StreamOutcome outcome = RunStream(*module, in, typeId, odf ? static_cast<EventSink&>(surveyor) : nothing);
        if (failed(outcome)) return r;
        surveyor.Finish();
        first.truncated = !outcome.endsWithEndOfText;
        sink.End(first);
        facts.truncated = first.truncated;
    }

    // The ODT that LibreOffice converts goes to a file of its own.
    std::optional<OfficeJob> officeJob;
    if (office) officeJob.emplace(format);
    std::unique_ptr<ParagraphSink> writer;
    NullParagraphs none;
    ParagraphSink* paragraphs = &none;
    if (!modelOnly) {
        switch (format) {
        case Format::Text: writer = MakeTextWriter(out, options); break;
        case Format::Markdown: writer = MakeMarkdownWriter(out, options); break;
        case Format::Html: writer = MakeHtmlWriter(out, options); break;
        case Format::Odt:
        case Format::Fodt: writer = MakeOdfWriter(out, format == Format::Fodt, options, *survey); break;
        case Format::Epub: writer = MakeEpubWriter(out, options); break;
        case Format::Pdf:
        case Format::Docx:
            if (std::ostream* package = officeJob->Odt()) writer = MakeOdfWriter(*package, false, options, *survey);
            break;
        default: break;
        }
    }
    if (modelOnly) {
        paragraphs = model;
    } else if (writer) {
        paragraphs = writer.get();
    }

    // What the format loses, learnt on the way.
    FeatureScan features;
    ScanningSink scanning(*paragraphs, features);
    ParagraphAssembler assembler(codePage, scanning, facts);
    assembler.SetSpacingFromText(spacingFromText);
    assembler.SetCountOnly(paragraphs == &none);
    // The trace, whose tables take a while to make, only when it is written.
    std::optional<JsonTraceWriter> trace;
    std::optional<TeeSink> tee;
    EventSink* events = &assembler;
    if (json) {
        trace.emplace(out, codePage, facts);
        tee.emplace(*trace, assembler);
        events = &*tee;
    }

    try {
        paragraphs->Begin(facts);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        return writeFailed(e);
    }
    const StreamOutcome outcome = RunStream(*module, in, typeId, *events);
    if (failed(outcome)) return r;
    if (in.Streamed() && !recordsInput && stopReading()) return r;
    assembler.Finish();
    facts.callbacks = outcome.callbacks;
    r.lost = features.Lost(format, options, facts);
    facts.truncated = !outcome.endsWithEndOfText;
    if (cutShort) {
        r.warnings.push_back(named + " went on past the end of the document; only its first " +
                             std::to_string(in.Size()) +
                             " bytes were read, and the document they hold was converted; the rest was "
                             "not read");
    }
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

    try {
        if (trace) trace->Close(facts, r.warnings);
        paragraphs->End(facts);
        if (office) {
            const OfficeOutcome converted = officeJob->Convert(out);
            if (!converted.ok) {
                r.status = Status::OutputError;
                r.message = "cannot write " + std::string(FormatName(format)) + " for " + named + ": " +
                            converted.error;
                return r;
            }
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        return writeFailed(e);
    }
    out.flush();
    if (!out) {
        r.status = Status::OutputError;
        r.message = "writing " + PrintableName(outputName) + " (converting " + named + ") failed" +
                    WriteFailureRemedy(errno);
        return r;
    }
    return r;
}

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
    OpenedInput in = OpenInput(path);
    if (!in.source) {
        ConvertResult r;
        r.status = in.notADocument ? Status::NotADocument : Status::InputError;
        r.message = in.error;
        return r;
    }
    std::ostringstream unused;
    DocumentBuilder builder(document);
    return ConvertSource(*in.source, path == "-" ? "standard input" : path, unused, options, &builder);
}

}  // namespace pfshost
