#include "host/writers/odf/odf_one_reading.h"

#include <optional>
#include <ostream>
#include <string>

#include "host/writers/held_output.h"
#include "host/writers/odf/odf_parts.h"
#include "host/writers/package/xml_out.h"
#include "host/writers/package/zip_out.h"

namespace pfshost {

namespace {

class OneReading final : public ParagraphSink, private MarkupOut {
public:
    OneReading(std::ostream& out, bool flat, const ConvertOptions& options, OdfSurvey& survey)
        : out_(out), flat_(flat), options_(options), survey_(survey),
          body_(*this, survey.BodyTables(), KeepsCommands(options)) {}

    ~OneReading() override { DropPackage(); }

    void Begin(const DocumentFacts& facts) override {
        facts_ = &facts;
        large_ = facts.fileSize > kZip64FromInput;
    }

    void Put(Block block, IncomingParagraph& paragraph) override {
        survey_.Put(block, paragraph, gaveUp_ ? nullptr : &body_);
    }
    bool TakesSpooled() const override { return true; }
    void Spooling() override { GiveUp(); }

    // The package begun while reading keeps its content.xml only if its
    // head is the one the whole survey gives.
    bool WantsSecondReading() const override {
        if (gaveUp_) return true;
        if (!xml_) return false;
        const PageGeometry page = PageFor(*facts_);
        return survey_.BodyParagraphs().Size() != paragraphStyles_ || survey_.BodySpans().Size() != spanStyles_ ||
               page.left != page_.left || page.rightEdge != page_.rightEdge || survey_.EndingAddsBodyStyle();
    }

    void End(const DocumentFacts& facts) override {
        if (gaveUp_) return;   // the second reading's writer writes it all
        ending_ = true;
        // No second reading can come now: the package needs no more
        // temporary room (a pipe's goes through its temporary file whole).
        if (xml_ && seekable_) zip_->Unspool();
        survey_.End(facts, &body_);
        const OdfPlan plan{options_, survey_, PageFor(facts)};
        if (flat_) {
            WriteFlat(plan);
            return;
        }
        if (!xml_) {
            zip_ = std::make_unique<ZipOut>(out_);
            StartPackage(*zip_, plan);
            if (!memory_.empty()) xml_->Raw(memory_);
        }
        xml_->Finish();
        xml_.reset();
        zip_->CloseEntry();
        FinishPackage(*zip_, plan);
    }

private:
    // The body's markup, held or written into the package begun.
    void Raw(std::string_view xml) override {
        if (gaveUp_ || xml.empty()) return;
        if (flat_) {
            pending_ += xml;
            if (!ending_ && pending_.size() >= kHoldAt) HoldPending();
            return;
        }
        if (xml_) {
            PackageRaw(xml);
            return;
        }
        memory_ += xml;
        if (!ending_ && memory_.size() > kHeldInMemory) BeginPackage();
    }

    // content.xml's head from the styles met so far, then what was held.
    void BeginPackage() {
        // The package's offsets count from where the output stood; the
        // temporary file's from its start.
        const std::streamoff at = out_.tellp();
        out_.clear();
        if (at > 0) {
            GiveUp();
            return;
        }
        seekable_ = at == 0;
        try {
            page_ = PageFor(*facts_);
            paragraphStyles_ = survey_.BodyParagraphs().Size();
            spanStyles_ = survey_.BodySpans().Size();
            zip_ = std::make_unique<ZipOut>(out_, true);
            StartPackage(*zip_, OdfPlan{options_, survey_, page_});
        } catch (const WriteError&) {
            GiveUp();
            return;
        }
        PackageRaw(memory_);
        memory_.clear();
        memory_.shrink_to_fit();
    }

    // The package while it is read goes into a temporary file: one that
    // takes no more gives the document a second reading.  At the end the
    // package's failure is the output's.
    void PackageRaw(std::string_view xml) {
        if (ending_) {
            xml_->Raw(xml);
            return;
        }
        try {
            xml_->Raw(xml);
        } catch (const WriteError&) {
            GiveUp();
        }
    }

    void StartPackage(ZipOut& zip, const OdfPlan& plan) {
        zip.Add("mimetype", kOdfMimeType, true);
        xml_ = std::make_unique<XmlOut>(zip.Open("content.xml", large_));
        WriteContentHead(*xml_, plan);
    }

    void HoldPending() {
        if (!held_.Write(pending_)) GiveUp();
        pending_.clear();
    }

    // The head, what was held, and the body's last pieces, which were
    // never to be held.
    void WriteFlat(const OdfPlan& plan) {
        OstreamSink sink(out_);
        XmlOut xml(sink);
        WriteFlatHead(xml, plan);
        const auto raw = [&xml](std::string_view bytes) {
            if (!bytes.empty()) xml.Raw(bytes);
        };
        held_.CopyTo(raw);
        raw(pending_);
        xml.Finish();
        if (!sink.Flush()) throw WriteError(sink.Error());
    }

    void GiveUp() {
        gaveUp_ = true;
        held_.Drop();
        pending_.clear();
        pending_.shrink_to_fit();
        memory_.clear();
        memory_.shrink_to_fit();
        DropPackage();
    }

    void DropPackage() {
        xml_.reset();
        zip_.reset();
    }

    std::ostream& out_;
    const bool flat_;
    const ConvertOptions& options_;
    OdfSurvey& survey_;
    PieceWriter body_;
    const DocumentFacts* facts_ = nullptr;   // Begin's, kept up by the reading
    bool large_ = false;
    bool gaveUp_ = false;     // nothing is written: a second reading is asked for
    bool ending_ = false;
    // The flat file's body: what the temporary file takes is gathered in
    // large pieces first.
    static constexpr std::size_t kHoldAt = std::size_t{1} << 20;
    HeldOutput held_;
    std::string pending_;
    std::string memory_;      // the package's body until it is begun
    std::unique_ptr<ZipOut> zip_;
    std::unique_ptr<XmlOut> xml_;   // content.xml
    bool seekable_ = false;         // the output, where the package begun is to go
    // What content.xml's head was written from.
    PageGeometry page_;
    std::size_t paragraphStyles_ = 0, spanStyles_ = 0;
};

}  // namespace

std::unique_ptr<ParagraphSink> MakeOdfOneReading(std::ostream& out, bool flat, const ConvertOptions& options,
                                                 OdfSurvey& survey) {
    return std::make_unique<OneReading>(out, flat, options, survey);
}

}  // namespace pfshost
