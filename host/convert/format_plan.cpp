// The conversion plan of each output format, one row a format.
#include "host/convert/format_plan.h"

#include <cstddef>
#include <iterator>

namespace pfshost {

namespace {

struct PlanRow {
    Format format;
    FormatPlan plan;
};

// In the order of Format.  Every format that records its provenance
// (ODF, the trace, HTML, EPUB and what LibreOffice writes from the ODT)
// measures and hashes its input; text and Markdown stop where the
// document does.
constexpr PlanRow kFormatPlans[] = {
    {Format::Text, {.writer = PlanWriter::Text}},
    {Format::Markdown, {.writer = PlanWriter::Markdown}},
    {Format::Html, {.recordsInput = true, .digest = DigestNeed::AtEnd, .writer = PlanWriter::Html}},
    {Format::Json, {.recordsInput = true, .digest = DigestNeed::AtBegin, .digestInPlace = true, .writer = PlanWriter::Trace}},
    {Format::Odt, {.recordsInput = true, .digest = DigestNeed::AtEnd, .writer = PlanWriter::Odf}},
    {Format::Fodt, {.recordsInput = true, .digest = DigestNeed::AtEnd, .writer = PlanWriter::FlatOdf}},
    {Format::Pdf, {.recordsInput = true, .digest = DigestNeed::AtEnd, .office = true, .commands = false, .writer = PlanWriter::Odf}},
    {Format::Docx, {.recordsInput = true, .digest = DigestNeed::AtEnd, .office = true, .commands = false, .writer = PlanWriter::Odf}},
    {Format::Epub, {.recordsInput = true, .digest = DigestNeed::AtEnd, .writer = PlanWriter::Epub}},
};

constexpr bool InFormatOrder() {
    for (std::size_t i = 0; i < std::size(kFormatPlans); ++i)
        if (static_cast<std::size_t>(kFormatPlans[i].format) != i) return false;
    return std::size(kFormatPlans) == static_cast<std::size_t>(Format::Epub) + 1;
}
static_assert(InFormatOrder(), "kFormatPlans has one row a Format, in the order of Format");

constexpr FormatPlan kModelPlan = {.recordsInput = true};

}  // namespace

const FormatPlan& PlanFor(Format format) {
    const auto at = static_cast<std::size_t>(format);
    return at < std::size(kFormatPlans) ? kFormatPlans[at].plan : kFormatPlans[0].plan;
}

const FormatPlan& ModelPlan() { return kModelPlan; }

}  // namespace pfshost
