#include "host/containers/candidate.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "host/base/printable.h"
#include "host/containers/region_input.h"
#include "host/driver/events.h"
#include "host/driver/module.h"
#include "host/driver/stream.h"
#include "host/input/caller_input.h"

namespace pfshost {

namespace {

// Where each family's text begins: First Choice at a fixed offset; the
// Write family's text region at 1024, its text after the region's first
// byte 0x0C (the format records that may follow it belong to the text).
constexpr std::uint64_t kFirstChoiceText = 512;
constexpr std::uint64_t kWriteTextRegion = 1024;
constexpr std::uint8_t kTextRegionMark = 0x0C;
constexpr int kFirstChoiceDocType = 6;
constexpr std::size_t kSearchBlock = std::size_t{64} << 10;

// The offset of the first byte of the text, region.Size() + 1 when it
// begins past the region's end, nullopt when reading failed.
std::optional<std::uint64_t> TextStart(const Identification& kind, Input& region) {
    if (kind.docType == kFirstChoiceDocType) return kFirstChoiceText;
    std::vector<std::uint8_t> block(kSearchBlock);
    for (std::uint64_t at = kWriteTextRegion; at < region.Size(); at += block.size()) {
        const std::int64_t n = ReadFully(region, at, block.data(), block.size());
        if (n < 0) return std::nullopt;
        const auto end = block.begin() + n;
        const auto mark = std::find(block.begin(), end, kTextRegionMark);
        if (mark != end) return at + static_cast<std::uint64_t>(mark - block.begin()) + 1;
        if (n == 0) break;
    }
    return region.Size() + 1;
}

Candidate Failing(Candidate::Failure failure, std::string error) {
    Candidate c;
    c.verdict = Candidate::Verdict::Failed;
    c.failure = failure;
    c.error = std::move(error);
    return c;
}

// Reads the text with the module, as a conversion does, to the end of the
// document: where the reading ends, after the end-of-text byte, is where
// the document ends.
Candidate Measure(Input& region, const Identification& kind, const std::string& name) {
    std::string error;
    const std::shared_ptr<const Module> module = LoadModule("", error);
    if (!module) return Failing(Candidate::Failure::Module, std::move(error));
    CallerInput source(region, name);
    EventSink nothing;
    const StreamOutcome out = RunStream(*module, source, static_cast<std::int16_t>(kind.typeId), nothing);
    if (source.Failed()) return Failing(Candidate::Failure::Read, source.Error());
    if (!out.started) return Failing(Candidate::Failure::Module, out.error);
    Candidate c;
    if (!out.opened) return c;
    c.verdict = Candidate::Verdict::Document;
    c.kind = kind;
    c.length = out.endsWithEndOfText ? std::min<std::uint64_t>(out.endPosition, region.Size()) : region.Size();
    return c;
}

}  // namespace

Candidate JudgeCandidate(Input& region, std::span<const std::uint8_t> head, const std::string& name) {
    const std::optional<Identification> kind = IdentifyBytes(head);
    if (!kind) return {};
    const std::optional<std::uint64_t> textStart = TextStart(*kind, region);
    if (!textStart) {
        std::string why = region.Error();
        return Failing(Candidate::Failure::Read, why.empty() ? "reading " + PrintableName(name) + " failed" : std::move(why));
    }
    if (*textStart > region.Size()) return {};
    return Measure(region, *kind, name);
}

}  // namespace pfshost
