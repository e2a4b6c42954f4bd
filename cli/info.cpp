// --info: the facts of each input as one JSON object per line: its kind,
// margins, tab stops, header and footer lines and the counts of
// paragraphs, characters and page breaks, gathered without holding the
// document's body.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "batch.h"
#include "pfshost/messages.h"
#include "pfshost/summary.h"
#include "pfshost/text.h"
#include "signals.h"

namespace pfsconv {

using pfshost::JsonString;

namespace {

// Lines puts the result between quotes without escaping, so every name here must stay plain text.
std::string AlignName(pfshost::Align align) {
    switch (align) {
        case pfshost::Align::Left: return "left";
        case pfshost::Align::Right: return "right";
        case pfshost::Align::Centre: return "centre";
    }
    // Reached only by a value outside the three enumerators; the switch has no default, so a
    // compiler that checks enum switches can point out a newly added one.
    return "left";
}

// Builds a JSON array, with commas placed before every element but the first; an empty list gives
// [] rather than a missing field.
std::string Lines(const std::vector<pfshost::SummaryLine>& lines) {
    std::string out = "[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"text\":" + JsonString(lines[i].text) + ",\"align\":\"" + AlignName(lines[i].align) + "\"}";
    }
    return out + "]";
}

// Twips as a whole number of columns where they are one, else in tenths.
std::string Columns(std::int32_t twips) {
    // Tested in integers, so an exact multiple prints without a fraction: three columns' worth of
    // twips gives 3.
    if (twips % pfshost::kTwipsPerColumn == 0) return std::to_string(twips / pfshost::kTwipsPerColumn);
    char buffer[32];
    // The cast makes the division a floating one; a column and a half comes out as 1.50, where
    // integer division would drop the half.
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(twips) / pfshost::kTwipsPerColumn);
    return buffer;
}

// The object is put together by hand, with each later field bringing its own leading comma. Text
// goes through JsonString or JsonName for escaping, and numbers are written bare.
std::string Describe(const std::string& path, const pfshost::DocumentSummary& doc,
                     const std::vector<std::string>& warnings) {
    const pfshost::DocumentFacts& f = doc.facts;
    std::string out = "{";
    // Supplies the whole first member, key included, which is why it has no comma in front and the
    // next one does.
    out += pfshost::JsonName("path", path);
    out += ",\"size\":" + std::to_string(f.fileSize);
    out += ",\"kind\":" + JsonString(f.kindName);
    out += ",\"typeId\":" + std::to_string(f.typeId);
    out += ",\"docType\":" + std::to_string(f.docType);
    // The one field that may be absent: readers of the output must not expect it for other kinds.
    if (pfshost::IsFirstChoice(f.kind)) out += ",\"firstChoiceVersion\":" + std::to_string(f.firstChoiceVersion);
    out += ",\"encoding\":" + JsonString(f.encoding);
    // Each margin is given twice, in twips and converted to columns; the unit field applies to
    // left and right only.
    out += ",\"margins\":{\"left\":" + std::to_string(f.leftMargin) + ",\"right\":" + std::to_string(f.rightMargin) +
           ",\"leftColumn\":" + Columns(f.leftMargin) + ",\"rightColumn\":" + Columns(f.rightMargin) +
           ",\"unit\":\"twip\"}";
    out += ",\"tabStops\":[";
    for (std::size_t i = 0; i < doc.startTabs.size(); ++i) {
        const pfshost::TabStop& t = doc.startTabs[i];
        if (i > 0) out += ',';
        out += "{\"position\":" + std::to_string(t.position) + ",\"column\":" + Columns(t.position) +
               ",\"kind\":\"" + (t.kind == pfshost::TabKind::Decimal ? "decimal" : "ordinary") + "\"}";
    }
    out += "]";
    out += ",\"header\":" + Lines(doc.header);
    out += ",\"footer\":" + Lines(doc.footer);
    out += ",\"paragraphs\":" + std::to_string(f.paragraphs);
    out += ",\"headerLines\":" + std::to_string(f.headerLines);
    out += ",\"footerLines\":" + std::to_string(f.footerLines);
    out += ",\"characters\":" + std::to_string(f.characters);
    out += ",\"pageBreaks\":" + std::to_string(f.pageBreaks);
    out += ",\"truncated\":" + std::string(f.truncated ? "true" : "false");
    // Warnings are part of the record itself, so they are still here when --quiet keeps them off
    // standard error.
    out += ",\"warnings\":[";
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        if (i > 0) out += ',';
        out += JsonString(warnings[i]);
    }
    out += "]}";
    return out;
}

}  // namespace

int RunInfo(const CliOptions& options) {
    // Standard input is added by main only when it is not a terminal, so an interactive call
    // without a name ends here.
    if (options.inputs.empty()) {
        std::cerr << "pfsconv: --info needs at least one INPUT file (or - for standard input)\n";
        return kExitUsage;
    }
    int status = kExitConverted;
    auto worse = [&status](int s) {
        // Input and output errors outrank a refused document, which
        // outranks warnings.
        auto rank = [](int v) { return v == kExitInputOutput ? 3 : v == kExitNotADocument ? 2 : v == kExitWarnings ? 1 : 0; };
        // Strictly greater, so the worst result stays whatever the order of inputs. The numbers
        // themselves would not do: warnings are 4, yet an input error, 3, must win over them.
        if (rank(s) > rank(status)) status = s;
    };
    for (const std::string& path : options.inputs) {
        StopAtCpuLimitSaying("reading " + pfshost::PrintableName(pfshost::InputName(path)) +
                             " was stopped: it reached the CPU time limit (ulimit -t); raise the limit");
        pfshost::ConvertOptions convert = options.Convert(pfshost::Format::Json);
        pfshost::DocumentSummary summary;
        const pfshost::ConvertResult result = pfshost::ReadSummaryFile(path, convert, summary);
        if (!result.Ok()) {
            std::cerr << "pfsconv: " << result.message << "\n";
            worse(pfshost::ExitStatus(result.status));
            // A failed input prints no JSON line, and the remaining ones are still read.
            continue;
        }
        // Each line out before the next document is read: a limit that
        // stops pfsconv there loses none.
        std::cout << Describe(path, summary, result.warnings) << "\n" << std::flush;
        if (!options.quiet) {
            for (const std::string& w : result.warnings) std::cerr << "pfsconv: warning: " << w << "\n";
        }
        if (!result.warnings.empty() && options.failIfWarnings) worse(kExitWarnings);
    }
    std::cout.flush();
    // A stream that has failed stays failed, so one test after the loop covers every line written.
    // This status replaces whatever the documents gave.
    if (!std::cout) {
        std::cerr << "pfsconv: cannot write to standard output; check where it goes\n";
        return kExitInputOutput;
    }
    return status;
}

}  // namespace pfsconv
