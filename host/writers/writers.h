// The streaming writers: plain text, Markdown and HTML take paragraphs one
// at a time (only the footer lines, which the module sends before the body,
// are held until the end); the JSON trace (json_writer.h) takes the events
// themselves.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "host/document/assembler.h"
#include "pfshost/options.h"
#include "host/driver/events.h"

namespace pfshost {

std::unique_ptr<ParagraphSink> MakeTextWriter(std::ostream& out, const ConvertOptions& options);
std::unique_ptr<ParagraphSink> MakeMarkdownWriter(std::ostream& out, const ConvertOptions& options);
// The page's head says where it came from, which only the whole reading
// tells (whether the document looks truncated, its digest): the writer
// holds the page back and writes it at End, from End's facts; when it
// cannot hold it all it writes nothing and asks for a second reading
// (WantsSecondReading).  headFromBegin: Begin's facts are complete (that
// second reading), and the page is written as the paragraphs come.
std::unique_ptr<ParagraphSink> MakeHtmlWriter(std::ostream& out, const ConvertOptions& options,
                                              bool headFromBegin);
std::unique_ptr<ParagraphSink> MakeHtmlWriter(std::ostream& out, const ConvertOptions& options);

// HTML text with & < > " escaped.
std::string HtmlEscape(std::string_view utf8);

}  // namespace pfshost
