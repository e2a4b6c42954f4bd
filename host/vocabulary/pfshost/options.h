// What a conversion is asked to do: the format and the choices every
// front end offers.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "pfshost/format.h"
#include "pfshost/messages.h"
#include "pfshost/origin.h"

namespace pfshost {

struct ConvertOptions {
    Format format = Format::Text;
    int width = 0;              // text: wrap at this many columns; 0 = one line per paragraph
    bool headers = true;        // header and footer lines in the output
    // Embedded-command text (*NEW PAGE*) in the output; unset: as the
    // format has it (kept, but left out of the printed formats, PDF and
    // DOCX, whose reader expects the page, not the command that made it).
    std::optional<bool> commands;
    std::string encoding = "CP437";   // DOS code page of the characters
    std::string modulePath;     // "" = search (PFSFILTER_MODULE, beside the program)
    std::string displayName;    // name used in titles and traces; "" = input's base name
    std::string generator;      // the program named as the output's maker; "" = "pfsconv/VERSION"
    std::string sourceSha256;   // the input's SHA-256 (hex) when the caller has it; "" = computed
    // Where the input lies inside a disk image or archive, when it does:
    // recorded with the outputs' provenance.
    std::optional<SourceOrigin> origin;
    Advice advice = Advice::CommandLine;   // what the messages tell the user to do
    // Asked at each paragraph's end whether to stop (a caller interrupted);
    // a conversion stopped so fails and writes nothing.  Empty: never.
    std::function<bool()> stop;
};

// Whether a writer shows embedded-command text: as the options say (a
// conversion has set them from its format by then), else it does.
inline bool KeepsCommands(const ConvertOptions& options) { return options.commands.value_or(true); }

}  // namespace pfshost
