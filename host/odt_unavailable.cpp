// OpenDocument and EPUB output, and the input's digest, in builds without
// their libraries (libxml2, minizip, libepubgen and libcrypto are not built
// for WebAssembly; the page hands the host the digest it made itself).
#include "digest.h"
#include "epub_writer.h"
#include "odt_writer.h"

namespace pfshost {

namespace {

[[noreturn]] void Unavailable(const char* format) {
    throw WriteError(std::string(format) + " output is not part of this build (its libraries are not built for "
                     "WebAssembly); convert with pfsconv instead");
}

}  // namespace

OdfSurvey::OdfSurvey(const ConvertOptions& options) : options_(options), layout_(options.commands) {}
void OdfSurvey::Put(Block, Paragraph&&) {}
void OdfSurvey::End(const DocumentFacts& facts) { facts_ = facts; }

std::unique_ptr<ParagraphSink> MakeOdfWriter(std::ostream&, bool, const ConvertOptions&, const OdfSurvey&) {
    Unavailable("OpenDocument");
}

void WriteOdt(const Document&, std::ostream&, bool, const ConvertOptions&) { Unavailable("OpenDocument"); }

void WriteEpub(const Document&, std::ostream&, const ConvertOptions&) { Unavailable("EPUB"); }

std::string Sha256Of(InputSource&) { return ""; }

}  // namespace pfshost
