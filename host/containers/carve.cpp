#include "host/containers/carve.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "host/base/printable.h"
#include "host/containers/candidate.h"
#include "host/containers/region_input.h"
#include "host/vocabulary/signatures.h"
#include "pfshost/kinds.h"

namespace pfshost {

namespace {

// The image is read this much at a time, with the header's bytes past the
// block's last boundary, so that every boundary's signature is seen whole.
constexpr std::size_t kScanBlock = std::size_t{1} << 20;
// How many offsets of candidates that do not open the problem names.
constexpr std::size_t kNamedOffsets = 5;
// No kind has an extension of its own (the programs saved LETTER.DOC as
// readily as a name without one): a carved document of every kind takes
// ".pfs", as the samples do.
constexpr const char* kCarvedExtension = ".pfs";

// The image as messages name it: the innermost level, then the levels it
// lies in.
std::string ImageName(const SourceOrigin& origin) {
    if (origin.levels.empty()) return "the image";
    std::string name = PrintableName(origin.levels.back().name);
    for (auto level = origin.levels.rbegin() + 1; level != origin.levels.rend(); ++level)
        name += " in " + PrintableName(level->name);
    return name;
}

std::string CarvedName(std::uint64_t offset) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%012" PRIu64, offset);
    return digits + std::string(kCarvedExtension);
}

class Carver {
public:
    Carver(Input& image, std::uint32_t sectorSize, const SourceOrigin& origin, ContainerVisitor& visitor)
        : image_(image), sector_(std::max<std::uint32_t>(sectorSize, 1)), origin_(origin), visitor_(visitor),
          block_(kScanBlock + kIdentifyBytes) {}
    // False when the carving ends here: the visitor asked, or the image failed.
    bool Range(ByteRange range);
    // The one problem that counts the candidates that did not open, unless
    // the visitor asked to stop.
    void TellUnopened();

private:
    bool Boundary(std::uint64_t at, std::uint64_t rangeEnd, std::span<const std::uint8_t> head);
    void Tell(ContainerProblemKind kind, std::uint64_t at, std::string message);

    Input& image_;
    std::uint32_t sector_;
    const SourceOrigin& origin_;
    ContainerVisitor& visitor_;
    std::vector<std::uint8_t> block_;
    std::uint64_t unopened_ = 0;
    std::vector<std::uint64_t> unopenedOffsets_;
    bool visitorStopped_ = false;
};

bool Carver::Range(ByteRange range) {
    const std::uint64_t size = image_.Size();
    if (range.offset >= size) return true;
    const std::uint64_t end = range.offset + std::min(range.length, size - range.offset);
    std::uint64_t at = (range.offset + sector_ - 1) / sector_ * sector_;
    while (at < end) {
        const std::uint64_t blockEnd = std::min(end, at + kScanBlock);
        const std::uint64_t readEnd = std::min(end, blockEnd + kIdentifyBytes);
        const std::int64_t n = ReadFully(image_, at, block_.data(), static_cast<std::size_t>(readEnd - at));
        if (n < 0) {
            const std::string why = image_.Error();
            Tell(ContainerProblemKind::ReadError, at,
                 "cannot carve " + ImageName(origin_) + " past offset " + std::to_string(at) + ": " +
                     (why.empty() ? "reading it failed; check the image file and try again" : why));
            return false;
        }
        const std::uint64_t held = at + static_cast<std::uint64_t>(n);
        std::uint64_t boundary = at;
        for (; boundary < blockEnd && boundary < held; boundary += sector_) {
            const std::size_t offset = static_cast<std::size_t>(boundary - at);
            const std::span<const std::uint8_t> head(block_.data() + offset,
                                                     std::min<std::uint64_t>(kIdentifyBytes, held - boundary));
            if (CarriesSignature(head) && !Boundary(boundary, end, head)) return false;
        }
        if (held < readEnd) return true;   // the image ended before its stated size
        at = boundary;
    }
    return true;
}

// A signature at the boundary at: a document, handed on as an entry, or a
// candidate that does not open, counted.
bool Carver::Boundary(std::uint64_t at, std::uint64_t rangeEnd, std::span<const std::uint8_t> head) {
    RegionInput region(image_, at, std::min(rangeEnd - at, kMaxInputSize));
    const std::string name = CarvedName(at);
    const Candidate candidate = JudgeCandidate(region, head, name + " carved from " + ImageName(origin_));
    switch (candidate.verdict) {
    case Candidate::Verdict::Unopened:
        ++unopened_;
        if (unopenedOffsets_.size() < kNamedOffsets) unopenedOffsets_.push_back(at);
        return true;
    case Candidate::Verdict::Failed:
        Tell(candidate.failure == Candidate::Failure::Module ? ContainerProblemKind::CarvedUnopened
                                                             : ContainerProblemKind::ReadError,
             at, "cannot carve " + ImageName(origin_) + " past offset " + std::to_string(at) + ": " + candidate.error);
        return false;
    case Candidate::Verdict::Document:
        break;
    }
    SourceOrigin origin = origin_;
    origin.carved = true;
    origin.carvedOffset = at;
    origin.size = candidate.length;
    origin.path = {name};
    RegionInput document(image_, at, candidate.length);
    visitorStopped_ = !visitor_.Entry(origin, document);
    return !visitorStopped_;
}

void Carver::TellUnopened() {
    if (unopened_ == 0 || visitorStopped_) return;
    std::string offsets;
    for (const std::uint64_t at : unopenedOffsets_) offsets += (offsets.empty() ? "" : ", ") + std::to_string(at);
    if (unopened_ > unopenedOffsets_.size())
        offsets += " and " + std::to_string(unopened_ - unopenedOffsets_.size()) + " more";
    const bool one = unopened_ == 1;
    Tell(ContainerProblemKind::CarvedUnopened, unopenedOffsets_.front(),
         "carving " + ImageName(origin_) + ": " + std::to_string(unopened_) +
             (one ? " place at a sector boundary carries" : " places at sector boundaries carry") +
             " a document's signature but no document that opens (" + (one ? "offset " : "offsets ") + offsets +
             (one ? "): its header is damaged or cut short, or its text would begin"
                  : "): their headers are damaged or cut short, or their text would begin") +
             " past the end of the space carved. Nothing was converted from " + (one ? "it" : "them") +
             "; if a document should be there, the image holds it damaged from that offset on");
}

void Carver::Tell(ContainerProblemKind kind, std::uint64_t at, std::string message) {
    ContainerProblem problem;
    problem.kind = kind;
    problem.where = origin_;
    problem.where.carved = true;
    problem.where.carvedOffset = at;
    problem.message = std::move(message);
    visitor_.Problem(problem);
}

}  // namespace

void CarveRanges(Input& image, std::span<const ByteRange> ranges, std::uint32_t sectorSize,
                 const SourceOrigin& imageOrigin, ContainerVisitor& visitor) {
    Carver carver(image, sectorSize, imageOrigin, visitor);
    for (const ByteRange& range : ranges)
        if (!carver.Range(range)) break;
    carver.TellUnopened();
}

}  // namespace pfshost
