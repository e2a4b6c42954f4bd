// Converting an opened input: identifying it, driving the module and
// writing the chosen format (or filling a model), in the steps its
// format's plan (format_plan.h) asks for.
#include "host/convert/conversion.h"

#include <cerrno>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>

#include "host/base/messages.h"
#include "host/base/paths.h"
#include "host/base/printable.h"
#include "host/convert/format_plan.h"
#include "host/document/assembler.h"
#include "host/document/lost_features.h"
#include "host/driver/module.h"
#include "host/driver/stream.h"
#include "host/input/digest_input.h"
#include "host/input/identify.h"
#include "host/office/office.h"
#include "host/vocabulary/charset.h"
#include "host/writers/epub/epub_writer.h"
#include "host/writers/json_tee.h"
#include "host/writers/odf/odf_one_reading.h"
#include "host/writers/odf/odt_writer.h"
#include "host/writers/writers.h"

namespace pfshost {

namespace {

// A ParagraphSink that drops everything (the JSON trace needs only counts).
class NullParagraphs final : public ParagraphSink {
public:
    void Put(Block, IncomingParagraph&) override {}
};

// The options with what they leave unsaid taken from the format's plan.
ConvertOptions ForPlan(ConvertOptions options, const FormatPlan& plan) {
    if (!options.commands) options.commands = plan.commands;
    return options;
}

// One conversion, step by step.  Each step answers false when the
// conversion ends there, its result saying why.
class Conversion {
public:
    Conversion(InputSource& in, const std::string& name, std::ostream& out, const ConvertOptions& options,
               ParagraphSink* model, const std::string& outputName, OutputRewrite rewrite)
        : in_(in), name_(name), out_(out), plan_(model ? ModelPlan() : PlanFor(options.format)),
          options_(ForPlan(options, plan_)), model_(model), outputName_(outputName), format_(options.format),
          named_(PrintableName(name)), rewrite_(rewrite) {}

    ConvertResult Run() {
        if (Identify() && Open()) {
            RecordFacts();
            if (Measure() && Digest()) {
                MakeWriter();
                Write();
            }
        }
        return std::move(r_);
    }

private:
    bool Identify();
    bool Open();
    void RecordFacts();
    bool Measure();
    bool Digest();
    void MakeWriter(bool factsComplete = false);
    void MakeOdfWriter(std::ostream& target, bool secondReading);
    bool Write();
    bool WriteReading(bool& again);
    void Warn(const StreamOutcome& outcome, const ParagraphAssembler& assembler);
    bool Close(std::optional<JsonTraceWriter>& trace);

    bool Failed(const StreamOutcome& outcome);
    void WatchForDigest(std::optional<ReadingDigest>& digest);
    bool DigestTaken(std::optional<ReadingDigest>& digest, DocumentFacts& facts);
    bool InputFailed();
    bool StopReading();
    bool WriteFailed(const std::exception& e);

    InputSource& in_;
    const std::string& name_;
    std::ostream& out_;
    const FormatPlan& plan_;
    const ConvertOptions options_;
    ParagraphSink* model_;   // with a sink for the paragraphs nothing is written
    const std::string& outputName_;
    const Format format_;
    const std::string named_;   // in messages
    const OutputRewrite rewrite_;
    ConvertResult r_;
    CodePage codePage_;
    std::shared_ptr<const Module> module_;
    std::int16_t typeId_ = 0;
    bool spacingFromText_ = false;
    bool cutShort_ = false;
    // The digest is still to be taken, in the next reading of the module.
    bool digestInReading_ = false;
    // The writer leaves the digest's place and fills it in at the end.
    bool digestInPlace_ = false;
    std::optional<OdfSurvey> survey_;   // the styles ODF puts before its text
    // The ODT that LibreOffice converts goes to a file of its own.
    std::optional<OfficeJob> officeJob_;
    std::unique_ptr<ParagraphSink> writer_;
    NullParagraphs none_;
    ParagraphSink* paragraphs_ = &none_;
};

// Whether a reading of the module went wrong; r_ says how.
bool Conversion::Failed(const StreamOutcome& outcome) {
    // Memory that ran out is no fault of the output: the callers say
    // it as such (and a batch as its memory limit).
    if (outcome.outOfMemory) throw std::bad_alloc();
    if (!outcome.started) {
        r_.status = Status::ModuleError;
        r_.message = "cannot convert " + named_ + ": " + outcome.error;
        return true;
    }
    if (outcome.cancelled) {
        r_.status = Status::OutputError;
        r_.message = "converting " + named_ + " was stopped before it ended, as asked; nothing of it was kept";
        return true;
    }
    // A read that failed made the module meet the end of the file
    // there: the failure, not what the module made of it, is the cause.
    in_.CheckUnchanged();
    if (InputFailed()) return true;
    if (!outcome.opened) {
        r_.status = Status::NotADocument;
        r_.message = "the filter module (" + PrintableName(module_->path) + ") does not recognise " + named_ +
                     " as " + r_.kind->kindName + " although its signature says so; the file may be damaged";
        return true;
    }
    if (!outcome.error.empty()) {
        r_.status = Status::OutputError;
        r_.message = "converting " + named_ + " into " + PrintableName(outputName_) + " failed: " + outcome.error;
        return true;
    }
    return false;
}

bool Conversion::InputFailed() {
    if (!in_.Failed()) return false;
    r_.status = Status::InputError;
    r_.message = in_.Error();
    return true;
}

// A pipe or a device is read only as far as the document goes; one byte
// more tells whether the input went on.
bool Conversion::StopReading() {
    cutShort_ = in_.StopReading();
    return InputFailed();
}

bool Conversion::WriteFailed(const std::exception& e) {
    r_.status = Status::OutputError;
    r_.message = "cannot write " + PrintableName(outputName_) + " (" + std::string(FormatName(format_)) +
                 ", converting " + named_ + "): " + e.what();
    return false;
}

bool Conversion::Identify() {
    std::string refusal;
    r_.kind = IdentifySource(in_, name_, refusal);
    if (InputFailed()) {
        r_.kind.reset();
        return false;
    }
    if (!r_.kind) {
        r_.status = Status::NotADocument;
        r_.message = refusal;
        return false;
    }
    return true;
}

// The code page of the characters and the module.
bool Conversion::Open() {
    std::string error;
    if (!codePage_.Open(options_.encoding, error, options_.advice)) {
        r_.status = Status::InputError;
        r_.message = "cannot decode " + named_ + ": " + error;
        return false;
    }
    module_ = LoadModule(options_.modulePath, error, options_.advice);
    if (!module_) {
        r_.status = Status::ModuleError;
        r_.message = "cannot convert " + named_ + ": " + error;
        return false;
    }
    return true;
}

void Conversion::RecordFacts() {
    DocumentFacts& facts = r_.facts;
    facts.fileName = options_.displayName.empty() ? BaseName(name_) : options_.displayName;
    facts.kindName = r_.kind->kindName;
    facts.typeId = r_.kind->typeId;
    facts.kind = r_.kind->kind;
    facts.docType = r_.kind->docType;
    facts.firstChoiceVersion = r_.kind->firstChoiceVersion;
    facts.encoding = codePage_.Name();
    typeId_ = static_cast<std::int16_t>(r_.kind->typeId);
    spacingFromText_ = IsProfessionalWrite(facts.kind);
}

// The outputs that record the input's size learn first where a streamed
// input's document ends, by a reading that only pulls bytes; the others
// stop where the conversion does.
bool Conversion::Measure() {
    if (in_.Streamed() && plan_.recordsInput) {
        EventSink nothing;
        if (Failed(RunStream(*module_, in_, typeId_, nothing, options_.stop)) || StopReading()) return false;
    }
    r_.facts.fileSize = in_.Size();
    r_.facts.readToDocumentEnd = cutShort_;
    return true;
}

// The outputs that record their provenance carry the input's digest: the
// caller's, else taken in the next reading of the module when one comes
// before the writer needs it, else read now.
bool Conversion::Digest() {
    if (plan_.digest == DigestNeed::None) return true;
    if (!options_.sourceSha256.empty()) {
        r_.facts.sha256 = options_.sourceSha256;
        return true;
    }
    if (plan_.digest == DigestNeed::AtEnd) {
        digestInReading_ = true;
        return true;
    }
    // Where the writer can fill its digest in once the document is read,
    // the one reading takes it; with no digest to be had, as elsewhere,
    // nothing is left for it.
    if (plan_.digestInPlace && rewrite_ == OutputRewrite::InPlace && DigestAvailable()) {
        digestInReading_ = digestInPlace_ = true;
        return true;
    }
    r_.facts.sha256 = Sha256Of(in_);
    return !InputFailed();
}

// Hashes the input as the next reading reads it, if the digest is still
// to be taken.
void Conversion::WatchForDigest(std::optional<ReadingDigest>& digest) {
    if (digestInReading_) digest.emplace(in_);
}

// After a reading that went well: the digest it took into facts (and the
// result's), the input's failure if reading the rest failed.
bool Conversion::DigestTaken(std::optional<ReadingDigest>& digest, DocumentFacts& facts) {
    if (!digest) return true;
    facts.sha256 = r_.facts.sha256 = digest->Finish();
    digest.reset();
    digestInReading_ = false;
    if (InputFailed()) return false;
    // The digest's place is already written: an input that no longer
    // reads to its end (it shrank while it was read) leaves it unfilled.
    if (digestInPlace_ && facts.sha256.empty()) {
        r_.status = Status::InputError;
        r_.message = "cannot take the SHA-256 of " + named_ +
                     ": it could not be read again to its end (did it change while it was read?); convert it again";
        return false;
    }
    return true;
}

// factsComplete: the facts Begin gets are those of the whole reading.
void Conversion::MakeWriter(bool factsComplete) {
    if (model_) {
        paragraphs_ = model_;
        return;
    }
    std::ostream* target = &out_;
    if (plan_.office) {
        officeJob_.emplace(format_);
        target = officeJob_->Odt();
        if (!target) return;   // Close says why
    }
    switch (plan_.writer) {
    case PlanWriter::Text: writer_ = MakeTextWriter(*target, options_); break;
    case PlanWriter::Markdown: writer_ = MakeMarkdownWriter(*target, options_); break;
    case PlanWriter::Html: writer_ = MakeHtmlWriter(*target, options_, factsComplete); break;
    case PlanWriter::Odf:
    case PlanWriter::FlatOdf: MakeOdfWriter(*target, factsComplete); break;
    case PlanWriter::Epub: writer_ = MakeEpubWriter(*target, options_); break;
    case PlanWriter::Trace:
    case PlanWriter::None: break;
    }
    if (writer_) paragraphs_ = writer_.get();
}

// OpenDocument is written in one reading that fills the survey; a second
// reading's writer takes the survey the first filled.
void Conversion::MakeOdfWriter(std::ostream& target, bool secondReading) {
    const bool flat = plan_.writer == PlanWriter::FlatOdf;
    if (secondReading) {
        writer_ = pfshost::MakeOdfWriter(target, flat, options_, *survey_);
        return;
    }
    survey_.emplace(options_);
    writer_ = MakeOdfOneReading(target, flat, options_, *survey_);
}

// The reading that writes the output.  A writer that could not hold its
// output back until the end wrote nothing: the document is read again,
// for a writer that learns at Begin what the first reading told (the
// truncation, the digest), with the counts from where they were.
bool Conversion::Write() {
    DocumentFacts start = r_.facts;
    bool again = false;
    const bool written = WriteReading(again);
    if (!again) return written;
    // The survey that writer filled, with the facts of its reading.
    if (survey_) survey_->End(r_.facts);
    start.truncated = r_.facts.truncated;
    start.sha256 = r_.facts.sha256;
    r_.facts = start;
    MakeWriter(true);
    return WriteReading(again);
}

// One reading into the writer; again: it asks for a second one.
bool Conversion::WriteReading(bool& again) {
    DocumentFacts& facts = r_.facts;
    // What the format loses, learnt on the way.
    FeatureScan features;
    ScanningSink scanning(*paragraphs_, features);
    ParagraphAssembler assembler(codePage_, scanning, facts);
    assembler.SetSpacingFromText(spacingFromText_);
    assembler.SetCountOnly(paragraphs_ == &none_);
    // The trace, whose tables take a while to make, only when it is written.
    std::optional<JsonTraceWriter> trace;
    std::optional<JsonTraceTee> tee;
    EventSink* events = &assembler;
    if (plan_.writer == PlanWriter::Trace) {
        trace.emplace(out_, codePage_, facts, options_.origin, digestInPlace_);
        tee.emplace(*trace, assembler);
        events = &*tee;
    }

    try {
        paragraphs_->Begin(facts);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        return WriteFailed(e);
    }
    std::optional<ReadingDigest> digest;
    WatchForDigest(digest);
    const StreamOutcome outcome = RunStream(*module_, in_, typeId_, *events, options_.stop);
    if (Failed(outcome) || !DigestTaken(digest, facts)) return false;
    if (in_.Streamed() && !plan_.recordsInput && StopReading()) return false;
    assembler.Finish();
    facts.callbacks = outcome.callbacks;
    r_.lost = features.Lost(format_, options_, facts);
    facts.truncated = !outcome.endsWithEndOfText;
    again = writer_ && writer_->WantsSecondReading();
    if (again) return false;
    Warn(outcome, assembler);
    return Close(trace);
}

void Conversion::Warn(const StreamOutcome& outcome, const ParagraphAssembler& assembler) {
    if (cutShort_) {
        r_.warnings.push_back(named_ + " went on past the end of the document; only its first " +
                              std::to_string(in_.Size()) +
                              " bytes were read, and the document they hold was converted; the rest was "
                              "not read");
    }
    if (r_.facts.truncated) {
        r_.warnings.push_back(named_ + " looks truncated: its text does not end with the end-of-text byte "
                                       "0x0E; everything up to the end of the file was converted, but the "
                                       "end of the document may be missing");
    }
    if (assembler.badCharacters() > 0) {
        r_.warnings.push_back(named_ + " looks damaged: " + std::to_string(assembler.badCharacters()) +
                              " character(s) lay past the end of the file and were left out");
    }
    if (!outcome.endSeen) {
        r_.warnings.push_back(named_ + ": the filter module (" + PrintableName(module_->path) +
                              ") stopped without signalling the end of the document; the output may be "
                              "incomplete (is the module finished?)");
    }
}

// Ends the output: the trace's last record, the writer's end, and what
// LibreOffice makes of the ODT.
bool Conversion::Close(std::optional<JsonTraceWriter>& trace) {
    try {
        if (trace) trace->Close(r_.facts, r_.warnings);
        paragraphs_->End(r_.facts);
        if (officeJob_) {
            const OfficeOutcome converted = officeJob_->Convert(out_);
            if (!converted.ok) {
                r_.status = Status::OutputError;
                r_.message = "cannot write " + std::string(FormatName(format_)) + " for " + named_ + ": " +
                             converted.error;
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        return WriteFailed(e);
    }
    out_.flush();
    if (!out_) {
        r_.status = Status::OutputError;
        r_.message = "writing " + PrintableName(outputName_) + " (converting " + named_ + ") failed" +
                     WriteFailureRemedy(errno);
        return false;
    }
    return true;
}

}  // namespace

ConvertResult ConvertSource(InputSource& in, const std::string& name, std::ostream& out,
                            const ConvertOptions& options, ParagraphSink* model, const std::string& outputName,
                            OutputRewrite rewrite) {
    return Conversion(in, name, out, options, model, outputName, rewrite).Run();
}

}  // namespace pfshost
