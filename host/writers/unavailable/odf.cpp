// OpenDocument and EPUB output in builds without their libraries (libxml2
// and minizip are not built for WebAssembly or Windows).
#include "host/writers/epub/epub_writer.h"
#include "host/writers/odf/odf_one_reading.h"
#include "host/writers/odf/odt_writer.h"

namespace pfshost {

namespace {

[[noreturn]] void Unavailable(const char* format) {
#ifdef PFSHOST_NO_ODT
    (void)format;
    throw WriteError(kNoOdtMessage);   // Windows, where pfsconv refuses the format first
#else
    throw WriteError(std::string(format) + " output is not part of this build (its libraries are not built for "
                     "WebAssembly); convert with pfsconv instead");
#endif
}

}  // namespace

OdfSurvey::OdfSurvey(const ConvertOptions& options) : options_(options), layout_(KeepsCommands(options)) {}
void OdfSurvey::Put(Block, IncomingParagraph&, PieceLayout::Visitor*) {}
void OdfSurvey::End(const DocumentFacts& facts, PieceLayout::Visitor*) { facts_ = facts; }
bool OdfSurvey::EndingAddsBodyStyle() const { return false; }

std::unique_ptr<ParagraphSink> MakeOdfWriter(std::ostream&, bool, const ConvertOptions&, const OdfSurvey&) {
    Unavailable("OpenDocument");
}

std::unique_ptr<ParagraphSink> MakeOdfOneReading(std::ostream&, bool, const ConvertOptions&, OdfSurvey&) {
    Unavailable("OpenDocument");
}

void WriteOdt(const Document&, std::ostream&, bool, const ConvertOptions&) { Unavailable("OpenDocument"); }

// Refuses when the conversion begins, where the caller reports it as a
// failed output.
class NoEpub final : public ParagraphSink {
public:
    void Begin(const DocumentFacts&) override { Unavailable("EPUB"); }
    void Put(Block, IncomingParagraph&) override {}
};

std::unique_ptr<ParagraphSink> MakeEpubWriter(std::ostream&, const ConvertOptions&) {
    return std::make_unique<NoEpub>();
}

}  // namespace pfshost
